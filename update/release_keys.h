// The vendor's release keys the updater trusts: Ed25519 public keys as 64 lower-case
// hexadecimal digits. The default is the build setting TLG_RELEASE_KEYS, empty unless the
// vendor pins keys; with no key pinned, releases are not signed and the manifest alone
// decides. The keys are set in the program only: nothing from the environment or a file can
// change what a shipped updater trusts. Tests pin their own key before a run.
#pragma once

#include "update/ed25519.h"

#include <string>
#include <vector>

// The keys this build pins (update/release_pins.cpp).
std::vector<std::string> DefaultReleaseKeys();
std::vector<std::string> GetReleaseKeys();
void SetReleaseKeys(const std::vector<std::string>& keys);

// The pinned keys that are well-formed. A pinned text that is not a key is counted by
// GetReleaseKeys but matches no signature, so a release is refused rather than trusted
// unsigned.
std::vector<Ed25519PublicKey> ReleaseVerifyingKeys();
