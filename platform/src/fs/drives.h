// The drive table: which Linux folder each Windows drive letter stands for.
#pragma once

#include <optional>
#include <string>

namespace plat::fs {

// The Linux folder (UTF-8, no trailing "/" except for "/" itself) of a drive letter in either
// case, or nullopt when the drive does not exist. Z: is the Linux root; C: is a per-user
// folder, $XDG_DATA_HOME/tovoliteguard/drive_c (default ~/.local/share/...), made on first
// use so that C:\ always exists when it is mapped.
std::optional<std::string> drive_root(char letter);

} // namespace plat::fs
