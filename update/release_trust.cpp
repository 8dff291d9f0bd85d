#include "update/release_trust.h"

#include "settings/install_folder.h"
#include "update/manifest.h"
#include "update/release_keys.h"

#include <memory>
#include <new>
#include <string>

namespace {

constexpr const char* kAgent = "TovoHTTP 1.0";
constexpr const char* kSerialValue = "ReleaseSerial";
// A signature file has a line per manifest entry: it gets the manifest's own limit.
constexpr int kSignatureBufferSize = 30720000;

void RecordAcceptedSerial(std::uint64_t serial) {
    WriteRegistryString(HKEY_CURRENT_USER, kProductKey, kSerialValue,
                        std::to_string(serial).c_str());
}

} // namespace

std::uint64_t AcceptedReleaseSerial() {
    std::string text;
    std::uint64_t serial = 0;
    // A value that is not a serial counts as none: whoever can change it can change the
    // installation itself.
    ReadRegistryString(HKEY_CURRENT_USER, kProductKey, kSerialValue, text);
    return ReadReleaseSerial(text, serial) ? serial : 0;
}

bool ReleaseTrust::Establish(TransferRequest& request, std::string_view serverPath,
                             std::string_view manifest) {
    m_signed.reset();
    if (GetReleaseKeys().empty()) return true;

    // Pages of the buffer that the file never reaches are never touched.
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kSignatureBufferSize]);
    if (!buffer) return false;
    request.strObject = AppendUrlPart(serverPath, kSignatureFileName);
    int length = 0;
    if (!request.Transfer(kAgent, buffer.get(), kSignatureBufferSize, kSignatureBufferSize, length))
        return false;
    std::optional<SignedRelease> release = ReadSignatureFile(
        std::string_view(buffer.get(), static_cast<std::size_t>(length)), ReleaseVerifyingKeys());
    if (!release) return false;
    const std::optional<Sha256Digest> digest = Sha256(manifest.data(), manifest.size());
    if (!digest || *digest != release->manifestDigest) return false;
    // An older release, however well signed, may carry what a newer one mended.
    const std::uint64_t accepted = AcceptedReleaseSerial();
    if (release->uSerial < accepted) return false;
    if (release->uSerial > accepted) RecordAcceptedSerial(release->uSerial);
    m_signed = std::move(release);
    return true;
}

bool ReleaseTrust::Names(std::string_view name) const {
    return !m_signed || m_signed->files.contains(name);
}

DownloadCheck ReleaseTrust::Vouch(std::string_view name, const void* data, std::size_t length) {
    if (!m_signed) return DownloadCheck(true);
    const auto file = m_signed->files.find(name);
    if (file == m_signed->files.end()) return DownloadCheck(false);
    if (!m_digests) m_digests = std::make_unique<DigestWorker>();
    m_digests->Start(data, length);
    return DownloadCheck(*m_digests, file->second);
}

bool DownloadCheck::Passed() {
    if (m_pWorker) {
        const std::optional<Sha256Digest> digest = m_pWorker->Finish();
        m_pWorker = nullptr;
        m_bAnswer = digest && *digest == m_expected;
    }
    return m_bAnswer;
}

DownloadCheck::~DownloadCheck() {
    if (m_pWorker) m_pWorker->Finish();
}
