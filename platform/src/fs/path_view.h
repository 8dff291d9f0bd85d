// The Windows view of the Linux file system. The updater names files the Windows way
// (Windows-1250 text, drive letters, "\" separators); the layer turns those names into Linux
// paths (UTF-8, "/") at its edge, and Linux paths back into Windows ones.
//
// Windows names to Linux paths:
// - "X:\..." is absolute on drive X (see drives.h); "." and ".." are resolved by name, as
//   Windows does, and never climb above the drive's root.
// - "X:name" (no separator after the colon) counts from the current directory when that lies
//   on drive X, else from the drive's root.
// - "\..." is absolute on the drive of the current directory.
// - A path that begins with "/" is a Linux path and stays as it is.
// - "\\server\share" and other double-backslash forms name no file here.
// - Anything else is relative to the current directory and is left relative; its "." and
//   ".." are the kernel's.
// Both "\" and "/" separate; names keep their case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat::fs {

// The Linux path (UTF-8) of a Windows path (Windows-1250), or nullopt when it names nothing
// that can exist here: an empty path, a drive without mapping, a network share.
std::optional<std::string> linux_path(std::string_view windows_path);

// The Windows form (Windows-1250) of a Linux path (UTF-8). An absolute path inside the folder
// of drive C: gives "C:\...", any other absolute path "Z:\..."; a relative path only has its
// separators turned. Characters without a Windows-1250 form become "?".
std::string windows_path(std::string_view native_path);

// The process's current directory as a Linux path, or nullopt when it cannot be had.
std::optional<std::string> current_directory();

} // namespace plat::fs
