// The wildcard rules of folder listings.
#pragma once

#include <string_view>

namespace plat::find {

// "*" matches any run of bytes, "?" any one byte; letters match without regard to ASCII
// case. As on Windows, a pattern ending in ".*" also matches a name without a dot
// ("*.*" matches every name).
bool wildcard_match(std::string_view pattern, std::string_view name);

} // namespace plat::find
