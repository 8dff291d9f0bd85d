/*
 * Decodes one object's body into a pending file piece by piece. Begin opens the decoder and then
 * the file; Take feeds the decoder, which passes its output to TakeResult, where it is written and
 * added to the running checks. Verified compares those once the body has ended, and Stage then
 * turns the pending file into a staged entry.
 */
#include "update/delta_download.h"

#include "win32/crt.h"

DeltaDownload::DeltaDownload(const ManifestEntry& entry, const DeltaFile& delta,
                             DownloadCheck check, bool fromLocalFile)
    : m_entry(entry), m_delta(delta), m_check(std::move(check)), m_bFromLocalFile(fromLocalFile) {}

DeltaDownload::~DeltaDownload() {
    CloseStream();
}

void DeltaDownload::CloseStream() {
    CloseDecompressStream(m_stream);
    // Clearing the handle keeps a later call, from Stage or the destructor, from closing the same
    // stream twice.
    m_stream = nullptr;
}

BodyRange DeltaDownload::Range(const DeltaObject& object) const {
    BodyRange range;
    range.iLimit = object.uSize;
    return range;
}

bool DeltaDownload::Begin(std::int64_t from, const TransferReply&) {
    // Decoding cannot pick up in mid-body, so a start past offset 0 is refused, as is a second
    // start while a stream is open.
    if (from != 0 || m_stream != nullptr) return false;
    // A patch decodes against the entry's file as it is now, mapped until the stream closes.
    const char* base = m_bFromLocalFile ? m_entry.strName.c_str() : nullptr;
    if (!CreateDecompressStreamA(base, static_cast<DWORD>(m_entry.iSize), &m_stream)) return false;
    if (!m_file.Start(m_entry.strName, _S_IREAD | _S_IWRITE)) {
        // Set for file failures only: when the decoder cannot be opened, WriteFailed stays false.
        m_bWriteFailed = true;
        m_dwWriteError = GetLastError();
        return false;
    }
    return true;
}

BOOL DeltaDownload::TakeResult(LPVOID context, LPCVOID data, DWORD size) {
    auto* self = static_cast<DeltaDownload*>(context);
    if (!self->m_file.Write(data, size)) {
        self->m_bWriteFailed = true;
        self->m_dwWriteError = GetLastError();
        return FALSE;
    }
    self->m_checksum.Add(data, size);
    self->m_digest.Add(data, size);
    self->m_check.Add(data, size);
    self->m_written += size;
    return TRUE;
}

bool DeltaDownload::Take(const char* data, std::size_t length) {
    return DecompressStreamWrite(m_stream, data, static_cast<DWORD>(length), TakeResult, this) !=
           FALSE;
}

bool DeltaDownload::Verified() {
    // Success closes the stream, so a second call finds none and gives false; keep the first
    // answer.
    if (m_stream == nullptr || !FinishDecompressStream(m_stream)) return false;
    CloseStream();
    return m_written == m_entry.iSize && m_checksum.Result() == m_entry.iChecksum &&
           m_digest.Digest() == m_delta.digest && m_check.Passed();
}

bool DeltaDownload::Stage(StagedFiles& staged) {
    CloseStream();
    StagedFile verified;
    verified.cKind = 'V';
    verified.strTemp = m_file.Keep();
    verified.iSize = m_entry.iSize;
    verified.iChecksum = m_entry.iChecksum;
    verified.strTarget = m_entry.strName;
    if (verified.strTemp.empty()) {
        staged.Remove(m_entry.strName);
        return false;
    }
    staged.Put(verified);
    return true;
}
