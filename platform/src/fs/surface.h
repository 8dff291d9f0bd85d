// What the Win32 and CRT file calls share: error codes and the conversion of their names.
#pragma once

#include "win32/base.h"

#include <optional>
#include <string>

namespace plat::fs {

// The Win32 error code that stands for a Linux errno value.
DWORD win32_error(int errno_value);

// Sets the last error for errno_value (ERROR_SUCCESS for 0), and errno when it is not 0;
// returns whether it was 0.
bool report(int errno_value);

// The Linux path of a name given to a call; null or a name that can name nothing here (see
// path_view.h) sets ERROR_PATH_NOT_FOUND and errno ENOENT.
std::optional<std::string> surface_path(const char* name);

} // namespace plat::fs
