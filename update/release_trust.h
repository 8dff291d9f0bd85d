// What the update run may believe of the release it fetched. With no release key pinned, the
// manifest alone decides, as it always did. With keys pinned, only what the release's
// signature file vouches for: the manifest must be the one the vendor signed, a file is
// written only when its SHA-256 digest is the signed one, a name the signed list does not
// hold is not fetched, and a release older than one accepted before is refused.
#pragma once

#include "update/release_signature.h"
#include "update/transfer.h"

#include <cstddef>
#include <optional>
#include <string_view>

// The highest release serial this user's updater has accepted: a registry value
// ("ReleaseSerial" under HKEY_CURRENT_USER "Software\TovoNet\TovoLiteGuard"); 0 when none.
std::uint64_t AcceptedReleaseSerial();

class ReleaseTrust {
public:
    // Settles what the run may believe of the manifest it has just received through request
    // (whose server is the download server) from serverPath. With keys pinned, fetches the
    // signature file beside the manifest and accepts the release only when the file is signed
    // by a pinned key, names the manifest's digest and carries a serial no lower than the one
    // accepted before; the serial is then recorded. False when the release is refused.
    bool Establish(TransferRequest& request, std::string_view serverPath,
                   std::string_view manifest);

    // Whether the entry named name may be fetched at all.
    bool Names(std::string_view name) const;

    // Whether the bytes received for name may be written as that file.
    bool Vouches(std::string_view name, const void* data, std::size_t length) const;

private:
    std::optional<SignedRelease> m_signed; // empty: no key pinned, the manifest decides
};
