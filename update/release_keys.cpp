/*
 * Keeps the pinned key texts in one list shared by the whole process and guarded by a mutex;
 * readers work on copies, so keys are decoded after the lock is released.
 */
#include "update/release_keys.h"

#include "update/hex_text.h"

#include <mutex>

namespace {

std::mutex keys_lock;
// Call only with keys_lock held; the returned reference is to the shared list itself.
std::vector<std::string>& CurrentKeys() {
    static std::vector<std::string> keys = DefaultReleaseKeys();
    return keys;
}

} // namespace

std::vector<std::string> GetReleaseKeys() {
    std::lock_guard guard(keys_lock);
    return CurrentKeys();
}

void SetReleaseKeys(const std::vector<std::string>& keys) {
    std::lock_guard guard(keys_lock);
    CurrentKeys() = keys;
}

std::vector<Ed25519PublicKey> ReleaseVerifyingKeys() {
    std::vector<Ed25519PublicKey> keys;
    for (const std::string& text : GetReleaseKeys())
        if (const auto key = ReadHexBytes<sizeof(Ed25519PublicKey)>(text)) keys.push_back(*key);
    return keys;
}
