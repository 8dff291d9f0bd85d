// What the update run may believe of the release it fetched. With no release key pinned, the
// manifest alone decides, as it always did. With keys pinned, only what the release's
// signature file vouches for: the manifest must be the one the vendor signed, a file is
// written only when its SHA-256 digest is the signed one, a name the signed list does not
// hold is not fetched, and a release older than one accepted before is refused.
#pragma once

#include "update/release_signature.h"
#include "update/sha256_stream.h"
#include "update/transfer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

// The highest release serial this user's updater has accepted: a registry value
// ("ReleaseSerial" under HKEY_CURRENT_USER "Software\TovoNet\TovoLiteGuard"); 0 when none.
std::uint64_t AcceptedReleaseSerial();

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
    // Settles what the run may believe of the manifest it has just received through request
    // (whose server is the download server) from serverPath. With keys pinned, fetches the
    // signature file beside the manifest and accepts the release only when the file is signed
    // by a pinned key, names the manifest's digest and carries a serial no lower than the one
    // accepted before; the serial is then recorded. False when the release is refused.
    bool Establish(TransferRequest& request, std::string_view serverPath,
                   std::string_view manifest);

    // Whether a signature file decides (a release key is pinned).
    bool IsSigned() const { return m_signed.has_value(); }

    // Whether the entry named name may be fetched at all.
    bool Names(std::string_view name) const;

    // The check of whether bytes received for name may be written as that file.
    DownloadCheck Vouch(std::string_view name) const;

private:
    std::optional<SignedRelease> m_signed; // empty: no key pinned, the manifest decides
};
