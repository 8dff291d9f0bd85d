// What a signed release must name to be taken by this updater, fixed at build time: the
// product and the channel it follows (build settings TLG_PRODUCT and TLG_CHANNEL), and how far
// a release's serial may lie ahead of the last one taken (TLG_MAX_SERIAL_STEP); their values are
// compiled into update/release_pins.cpp.
#pragma once

#include <cstdint>
#include <string_view>

std::string_view ReleaseProduct();
std::string_view ReleaseChannel();
std::uint64_t MaxSerialStep();
