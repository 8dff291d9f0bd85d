// Named mutexes as lock files. Every handle holds a shared lock on the name's file (an open
// file description lock, released when the handle's descriptor closes); the name is in use
// exactly while some descriptor holds that lock, so the kernel drops a claim the moment its
// holder exits, however it exits.
//
// Nothing here ever waits on a lock: "Global\" names live in a folder every user can write,
// and another user can open and lock its files. A create first tries the name's exclusive
// lock: had, the name is new, and the lock becomes shared in one atomic step, so two creators
// never both see a name as new. Otherwise it takes a shared lock beside the holders'. An
// exclusive lock that stays in the way (a claim in progress holds one for a few steps only)
// means someone keeps the name to themselves: the name reads as held, access denied.
// Lock files in the shared folder are readable by everyone and writable by their owner
// alone, so other users can hold a name but never lock it exclusively.
//
// Folders: "Global\" names live in /tmp/tlg-mutex (shared by every user, sticky like /tmp);
// other names in $XDG_RUNTIME_DIR/tlg-mutex, or /tmp/tlg-mutex-<uid> without it.
// "Folder\<folder>\<name>" names belong to a folder: one only the user may write (or one the
// user cannot write) keeps them in the user's folder under its real path, so the same Windows
// path of two users' folders never meets; a folder that others may write too keeps them
// inside itself as ".tlg-lock-<name>", a file only those who may write the folder may open
// (its group and other bits follow the folder's write bits). The last holder of a lock file
// of the user's or of a folder removes it as it lets go, so lock files do not pile up.
#pragma once

#include "kernel/kernel_object.h"
#include "outcome.h"

#include <memory>
#include <string>
#include <string_view>

namespace plat::kernel {

class NamedMutex : public KernelObject {
public:
    // path: the lock file, removed by its last holder; empty for one that stays.
    explicit NamedMutex(int fd, std::string path = "") : fd_(fd), path_(std::move(path)) {}
    ~NamedMutex() override;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

private:
    int fd_;
    std::string path_;
};

enum class MutexError { none, not_found, access_denied, io_failed };

// A handle's hold on a name, and whether someone held the name before.
struct MutexClaim {
    std::shared_ptr<NamedMutex> mutex;
    bool existed = false;
};

Outcome<MutexClaim, MutexError> create_named_mutex(std::string_view name);
Outcome<MutexClaim, MutexError> open_named_mutex(std::string_view name);

// The lock file of a name: its folder and a file name made of safe characters only, distinct
// for distinct names (exported for tests).
std::string mutex_file_path(std::string_view name);

} // namespace plat::kernel
