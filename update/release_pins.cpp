// What this build of the updater trusts and takes, fixed at build time: the vendor's release
// keys (TLG_RELEASE_KEYS), the product and channel a release must name (TLG_PRODUCT,
// TLG_CHANNEL) and how far its serial may lie ahead of the last one taken
// (TLG_MAX_SERIAL_STEP). They live in this one object so that a build of the program differs
// from another in this object alone (update/CMakeLists.txt, tlg_add_release_pins).
#include "update/release_keys.h"
#include "update/release_scope.h"

#include "update/build_setting_list.h"

#if !defined(TLG_RELEASE_KEYS) || !defined(TLG_PRODUCT) || !defined(TLG_CHANNEL) ||                \
    !defined(TLG_MAX_SERIAL_STEP)
#error                                                                                             \
    "TLG_RELEASE_KEYS (may be empty), TLG_PRODUCT, TLG_CHANNEL and TLG_MAX_SERIAL_STEP must be set"
#endif

std::vector<std::string> DefaultReleaseKeys() {
    return SplitBuildSettingList(TLG_RELEASE_KEYS);
}

std::string_view ReleaseProduct() {
    return TLG_PRODUCT;
}

std::string_view ReleaseChannel() {
    return TLG_CHANNEL;
}

std::uint64_t MaxSerialStep() {
    return TLG_MAX_SERIAL_STEP;
}
