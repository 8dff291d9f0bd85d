// The hive files on disk. Readers take the file as it stands: it is only ever replaced whole
// (written to a temporary name, then renamed), so a reader sees the old hive or the new one.
// Writers take an exclusive lock on a companion ".lock" file for the whole read-modify-write,
// so two writers never lose each other's values.
#pragma once

#include "registry/hive.h"

#include <functional>
#include <optional>
#include <string>

namespace plat::registry {

enum class HiveId { current_user, local_machine };

enum class StoreError { none, access_denied, io_failed };

// The hive's file: $XDG_CONFIG_HOME (default ~/.config) for the user's hive; for the
// machine's, the first folder of $XDG_CONFIG_DIRS (default /etc/xdg) that holds one, or the
// first folder when none does. Relative values are ignored, as the XDG rules say. nullopt
// when no folder can be found.
std::optional<std::string> hive_file_path(HiveId id);

// The hive as stored. A missing, unreadable or damaged file reads as an empty hive, so its
// values read as missing.
Hive read_hive(HiveId id);

// Applies change to the stored hive under the writers' lock and stores the result, unless
// change returns false. A file that cannot be read at all is left alone (io_failed). A damaged
// file is first kept beside the hive under the name
// "<hive>.damaged-<seconds>-<pid>", and the change applies to an empty hive.
StoreError update_hive(HiveId id, const std::function<bool(Hive&)>& change);

} // namespace plat::registry
