// The table of the program's resources, filled by res/ at start-up.
#pragma once

#include "win32/resource.h"

#include <cstdint>
#include <optional>
#include <span>

namespace plat::res {

using Bytes = std::span<const std::uint8_t>;

// One registered resource; its address is the HRSRC of FindResourceA.
struct Entry {
    Bytes data;
};

void add(LPCSTR type, LPCSTR name, Bytes data);
const Entry* find(LPCSTR type, LPCSTR name);

} // namespace plat::res
