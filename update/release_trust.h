// What the update run may believe of the release it fetched. With no release key pinned, the
// manifest alone decides, as it always did. With keys pinned, only what the release's
// signature file vouches for: the manifest must be the one the vendor signed, a file is
// written only when its SHA-256 digest is the signed one, a name the signed list does not
// hold is not fetched, and a release that is for another product or channel, expired, older
// than one accepted before or implausibly far ahead of it is refused.
#pragma once

#include "update/early_request.h"
#include "update/release_signature.h"
#include "update/sha256_stream.h"
#include "update/transfer.h"
#include "update/verified_files.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The highest release serial this user's updater has accepted: a registry value
// ("ReleaseSerial" under HKEY_CURRENT_USER "Software\TovoNet\TovoLiteGuard"); 0 when none.
std::uint64_t AcceptedReleaseSerial();

// Until when the last release this user's updater accepted was verified current: its expiry
// (the registry value "ReleaseVerifiedUntil" beside "ReleaseSerial"); empty when none was.
std::optional<std::int64_t> ReleaseVerifiedUntil();

// What a run that could not verify a current release tells the user: since when signatures
// have not been verified (or that they never were, or until when the last verified release is
// still current). Empty when no release key is pinned: then nothing is verified at all.
std::string UnverifiedReleaseNotice();

// Whether one download may be written as its file. A signed release's answer needs the
// download's digest, worked out as its bytes pass: Add each piece in order (Restart when the
// download starts over), then ask.
class DownloadCheck {
public:
    DownloadCheck(DownloadCheck&&) = default;
    DownloadCheck& operator=(DownloadCheck&&) = default;

    void Add(const void* data, std::size_t length);
    void Restart();
    // Whether the bytes added since the last restart may be written as the file.
    bool Passed() const;

private:
    friend class ReleaseTrust;
    explicit DownloadCheck(bool answer) : m_bAnswer(answer) {}
    explicit DownloadCheck(const Sha256Digest& expected)
        : m_pDigest(std::make_unique<Sha256Stream>()), m_expected(expected) {}

    std::unique_ptr<Sha256Stream> m_pDigest; // set when the digest decides
    Sha256Digest m_expected{};
    bool m_bAnswer = false;
};

class ReleaseTrust {
public:
    // With keys pinned, asks for the signature file beside the manifest from serverPath
    // through a copy of request (whose server is the download server), on a connection of its
    // own, while the run asks for the manifest.
    void AskForSignature(const TransferRequest& request, std::string_view serverPath);

    // Waits for the end of the signature file's request, if one went beside the manifest's;
    // whether the server answered it.
    bool WaitForSignatureRequest() { return m_signatureRequest && m_signatureRequest->Wait(); }

    // The manifest did not come: the signature file's request is left, and nothing more goes
    // out for it.
    void LeaveSignatureRequest() { m_signatureRequest.reset(); }

    // Settles what the run may believe of the manifest it has just received through request
    // from serverPath. With keys pinned, takes the signature file that AskForSignature asked
    // for (asking again through request, alone, when that request got no answer, or when it
    // got a busy server's answer and the manifest came only after a pause: stale), and accepts
    // the release only when the file is signed by a pinned key for this product and channel,
    // has not expired, names the manifest's digest and carries a serial no lower than the one
    // accepted before and no more than the build-set step above it; the serial and the expiry
    // are then recorded, and a release whose serial cannot be recorded is refused. False when
    // the release is refused. Where the cryptography library cannot be opened nothing can be
    // verified: the release is refused before its signature file is waited for, and Cause
    // says why.
    bool Establish(TransferRequest& request, std::string_view serverPath, std::string_view manifest,
                   bool stale);

    // Why Establish refused the release, when it is something the user can act on; empty
    // otherwise.
    const std::string& Cause() const { return m_strCause; }

    // Whether the run may use the release's delta index: in an unsigned release always, in a
    // signed one only when the signature vouches for the index (indexDigest then receives its
    // SHA-256, which the index's bytes must have).
    bool AllowsDeltaIndex(std::optional<Sha256Digest>& indexDigest) const {
        indexDigest = m_signed ? m_signed->indexDigest : std::nullopt;
        return !m_signed || indexDigest.has_value();
    }

    // Whether the entry named name may be fetched at all.
    bool Names(std::string_view name) const;

    // The check of whether bytes received for name may be written as that file.
    DownloadCheck Vouch(std::string_view name) const;

    // Whether the local file name, which the manifest counts as current, may stay as it is.
    // With a signed release, only when its SHA-256 digest is the signed one: read from the
    // file unless the record of verified files holds the file unchanged with that digest. A
    // file forged while the updater trusted the manifest alone is so fetched again.
    bool VouchesForLocalFile(const std::string& name);

    // Writes the record of verified files when this run added to it.
    void KeepVerifiedFiles();

private:
    std::optional<SignedRelease> m_signed;            // empty: no key pinned, the manifest decides
    std::unique_ptr<EarlyRequest> m_signatureRequest; // asked for beside the manifest
    VerifiedFiles m_verified;
    bool m_bVerifiedChanged = false;
    std::string m_strCause;
};
