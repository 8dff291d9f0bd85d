/*
 * Hands out the product, channel and serial step set at build time; compilation stops if one is
 * undefined.
 */
#include "update/release_scope.h"

#if !defined(TLG_PRODUCT) || !defined(TLG_CHANNEL) || !defined(TLG_MAX_SERIAL_STEP)
#error "TLG_PRODUCT, TLG_CHANNEL and TLG_MAX_SERIAL_STEP must be set"
#endif

std::string_view ReleaseProduct() {
    return TLG_PRODUCT;
}

std::string_view ReleaseChannel() {
    return TLG_CHANNEL;
}

std::uint64_t MaxSerialStep() {
    return TLG_MAX_SERIAL_STEP;
}
