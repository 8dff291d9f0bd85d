// Lists that reach the code as build settings: CMake hands a ";" list over as one
// ","-separated text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The items of a ","-separated text; empty items are left out.
std::vector<std::string> SplitBuildSettingList(std::string_view text);
