#include "update/release_trust.h"

#include "settings/install_folder.h"
#include "update/manifest.h"
#include "update/release_keys.h"

#include <memory>
#include <new>
#include <string>

namespace {

constexpr const char* kProductKey = "Software\\TovoNet\\TovoLiteGuard";
constexpr const char* kSerialValue = "ReleaseSerial";
// A signature file has a line per manifest entry: it gets the manifest's own limit.
constexpr int kSignatureBufferSize = kLargestBody;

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
    int status = 0;
    // An answer other than success (an error page, a proxy's refusal) is no signature file.
    if (!request.Transfer(kTransferAgent, buffer.get(), kSignatureBufferSize, kSignatureBufferSize,
                          length, status) ||
        status != kHttpOk)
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

DownloadCheck ReleaseTrust::Vouch(std::string_view name) const {
    if (!m_signed) return DownloadCheck(true);
    const auto file = m_signed->files.find(name);
    if (file == m_signed->files.end()) return DownloadCheck(false);
    return DownloadCheck(file->second);
}

void DownloadCheck::Add(const void* data, std::size_t length) {
    if (m_pDigest) m_pDigest->Add(data, length);
}

void DownloadCheck::Restart() {
    if (m_pDigest) m_pDigest->Restart();
}

bool DownloadCheck::Passed() const {
    if (!m_pDigest) return m_bAnswer;
    const std::optional<Sha256Digest> digest = m_pDigest->Digest();
    return digest && *digest == m_expected;
}
