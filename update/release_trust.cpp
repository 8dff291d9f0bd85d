#include "update/release_trust.h"

#include "catalog/text_inserts.h"

#include "catalog/message_catalog.h"
#include "files/file_access.h"
#include "settings/install_folder.h"
#include "update/failure_cause.h"
#include "update/manifest.h"
#include "update/release_keys.h"
#include "update/release_scope.h"
#include "update/utc_time.h"
#include "win32/bcrypt.h"

#include <memory>
#include <new>
#include <string>

namespace {

constexpr const char* kSerialValue = "ReleaseSerial";
constexpr const char* kVerifiedUntilValue = "ReleaseVerifiedUntil";
// A signature file has a line per manifest entry: it gets the manifest's own limit.
constexpr int kSignatureBufferSize = kLargestBody;

// Records the release as accepted; false when it cannot be, so that a registry that keeps no
// serial cannot make an older release pass for the latest.
bool RecordAcceptedRelease(const SignedRelease& release, std::uint64_t accepted) {
    if (release.uSerial > accepted &&
        !WriteRegistryString(HKEY_CURRENT_USER, kProductKey, kSerialValue,
                             std::to_string(release.uSerial).c_str()))
        return false;
    // The same release again changes nothing, and costs no write.
    const std::string until = FormatUtcTime(release.iExpires);
    std::string recorded;
    ReadRegistryString(HKEY_CURRENT_USER, kProductKey, kVerifiedUntilValue, recorded);
    if (recorded != until &&
        !WriteRegistryString(HKEY_CURRENT_USER, kProductKey, kVerifiedUntilValue, until.c_str()))
        return false;
    return AcceptedReleaseSerial() == release.uSerial;
}

// Whether this updater takes the release: for its product and channel, current, and neither
// older than the one accepted before nor further ahead of it than the build allows (the first
// release a user's updater takes sets the mark).
bool IsAcceptable(const SignedRelease& release, std::uint64_t accepted) {
    if (release.strProduct != ReleaseProduct() || release.strChannel != ReleaseChannel())
        return false;
    if (release.iExpires <= CurrentUtcTime()) return false;
    // An older release, however well signed, may carry what a newer one mended.
    if (release.uSerial < accepted) return false;
    return accepted == 0 || release.uSerial - accepted <= MaxSerialStep();
}

// Whether the cryptography library can be opened: without it every digest is empty and every
// signature refused.
bool CryptographyAvailable() {
    BCRYPT_ALG_HANDLE provider = nullptr;
    const NTSTATUS status =
        BCryptOpenAlgorithmProvider(&provider, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
    if (NT_SUCCESS(status)) BCryptCloseAlgorithmProvider(provider, 0);
    return status != STATUS_DLL_NOT_FOUND;
}

// An instant as the user reads it: "2027-01-10 00:00 UTC".
std::string ShownTime(std::int64_t instant) {
    const std::string text = FormatUtcTime(instant);
    return text.substr(0, 10) + " " + text.substr(11, 5) + " UTC";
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

std::optional<std::int64_t> ReleaseVerifiedUntil() {
    std::string text;
    ReadRegistryString(HKEY_CURRENT_USER, kProductKey, kVerifiedUntilValue, text);
    return ReadUtcTime(text);
}

std::string UnverifiedReleaseNotice() {
    if (GetReleaseKeys().empty()) return "";
    const std::optional<std::int64_t> until = ReleaseVerifiedUntil();
    if (!until) return GetText(kTextNeverVerified);
    return GetTextWith(*until <= CurrentUtcTime() ? kTextUnverifiedSince : kTextCurrentUntil,
                       {ShownTime(*until)});
}

void ReleaseTrust::AskForSignature(const TransferRequest& request, std::string_view serverPath) {
    m_signatureRequest.reset();
    if (GetReleaseKeys().empty()) return;
    m_signatureRequest = std::make_unique<EarlyRequest>(
        request, AppendUrlPart(serverPath, kSignatureFileName), kSignatureBufferSize);
}

bool ReleaseTrust::Establish(TransferRequest& request, std::string_view serverPath,
                             std::string_view manifest, bool stale) {
    m_signed.reset();
    m_strCause.clear();
    if (GetReleaseKeys().empty()) return true;
    if (!CryptographyAvailable()) {
        m_signatureRequest.reset();
        m_strCause = DescribeMissingCryptography();
        return false;
    }

    if (!m_signatureRequest) AskForSignature(request, serverPath);
    std::string_view body;
    TransferReply reply;
    // An answer other than success (an error page, a proxy's refusal) is no signature file.
    const bool received = m_signatureRequest->Receive(request, stale, body, reply);
    if (!received || reply.iStatus != kHttpOk) return false;
    std::optional<SignedRelease> release = ReadSignatureFile(body, ReleaseVerifyingKeys());
    // The release keeps its own copy of what it needs: the file's buffer goes.
    m_signatureRequest.reset();
    if (!release) return false;
    const std::optional<Sha256Digest> digest = Sha256(manifest.data(), manifest.size());
    if (!digest || *digest != release->manifestDigest) return false;
    const std::uint64_t accepted = AcceptedReleaseSerial();
    if (!IsAcceptable(*release, accepted) || !RecordAcceptedRelease(*release, accepted))
        return false;
    m_signed = std::move(release);
    char* record = nullptr;
    int recordSize = 0;
    if (ReadWholeFile(kVerifiedFilesName, &record, &recordSize)) {
        m_verified =
            ParseVerifiedFiles(std::string_view(record, static_cast<std::size_t>(recordSize)));
        delete[] record;
    }
    return true;
}

bool ReleaseTrust::VouchesForLocalFile(const std::string& name) {
    if (!m_signed) return true;
    const auto signedFile = m_signed->files.find(name);
    if (signedFile == m_signed->files.end()) return false;
    FileIdentity identity;
    if (!ReadFileIdentity(name.c_str(), identity)) return false;
    const auto known = m_verified.find(name);
    if (known != m_verified.end() && known->second == VerifiedFile{identity, signedFile->second})
        return true;
    // The identity is taken before the bytes are read: a file that changes while it is read
    // has a newer one, and is read again by the next run.
    const std::unique_ptr<char[]> piece(new (std::nothrow) char[kLocalReadPiece]);
    if (!piece) return false;
    Sha256Stream digest;
    if (!ReadFileInPieces(name.c_str(), identity.iSize, piece.get(), kLocalReadPiece,
                          [&](const char* data, std::size_t length) { digest.Add(data, length); }))
        return false;
    const std::optional<Sha256Digest> read = digest.Digest();
    if (!read || *read != signedFile->second) return false;
    m_verified[name] = {identity, *read};
    m_bVerifiedChanged = true;
    return true;
}

void ReleaseTrust::KeepVerifiedFiles() {
    if (!m_bVerifiedChanged) return;
    const std::string text = FormatVerifiedFiles(m_verified);
    WriteWholeFile(kVerifiedFilesName, text.data(), static_cast<int>(text.size()));
    m_bVerifiedChanged = false;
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
