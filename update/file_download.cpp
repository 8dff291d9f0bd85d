#include "update/file_download.h"

#include "win32/crt.h"

namespace {

// A downloaded file can be shown a little past its size (the progress display's total); a
// body that runs past that is not the file.
constexpr std::int64_t kDisplayMargin = 8192;

} // namespace

FileDownload::FileDownload(const ManifestEntry& entry, DownloadCheck check)
    : m_entry(entry), m_check(std::move(check)) {}

BodyRange FileDownload::NextRange() const {
    BodyRange range;
    range.iFrom = m_strValidator.empty() ? 0 : m_received;
    range.strValidator = m_strValidator;
    range.iLimit = static_cast<std::int64_t>(m_entry.iSize) + kDisplayMargin;
    return range;
}

void FileDownload::Ended(bool transferred, const TransferReply& reply) {
    // No answer at all leaves what arrived before as it was.
    if (transferred || reply.iStatus == 0) return;
    const bool object = reply.iStatus == kHttpOk || reply.iStatus == kHttpPartialContent;
    if (object && !reply.strValidator.empty() && m_received > 0)
        m_strValidator = reply.strValidator;
    else
        StartOver();
}

void FileDownload::StartOver() {
    m_strValidator.clear();
    m_received = 0;
    m_file.Drop();
}

bool FileDownload::Begin(std::int64_t from) {
    if (from > 0 && from == m_received && !m_file.TempName().empty()) return true;
    // The whole object comes: what arrived before counts no more.
    m_strValidator.clear();
    m_received = 0;
    m_checksum = ChecksumBuilder();
    m_check.Restart();
    if (from != 0 || !m_file.Start(m_entry.strName, _S_IREAD | _S_IWRITE)) {
        m_bWriteFailed = from == 0;
        return false;
    }
    return true;
}

bool FileDownload::Take(const char* data, std::size_t length) {
    if (!m_file.Write(data, length)) {
        m_bWriteFailed = true;
        return false;
    }
    m_checksum.Add(data, length);
    m_check.Add(data, length);
    m_received += static_cast<std::int64_t>(length);
    return true;
}

bool FileDownload::Verified() const {
    return m_checksum.Result() == m_entry.iChecksum && m_check.Passed();
}

bool FileDownload::Install() {
    return m_file.Install();
}
