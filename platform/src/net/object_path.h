// The request target of an object path as it goes on the wire.
#pragma once

#include <string>
#include <string_view>

namespace plat::net {

// Windows-1250 object path to an HTTP request target: a leading "/" when it has none, the
// text as UTF-8, and every byte that may not stand in a path percent-encoded ("%20" for a
// blank, "%5C" for a backslash, "%25" for a percent sign), so a standard web server maps it to
// the file of that name.
std::string request_target(std::string_view object_path);

} // namespace plat::net
