// Named mutexes as lock files. Every handle holds a shared flock on the name's file; the name
// is in use exactly while some descriptor holds that lock, so the kernel drops a claim the
// moment its holder exits, however it exits. Creating and opening take an exclusive lock on
// the folder's ".guard" file for their few steps, so two processes never both see a name as
// new.
//
// Folders: "Global\" names live in /tmp/tlg-mutex (shared by every user, sticky like /tmp);
// other names in $XDG_RUNTIME_DIR/tlg-mutex, or /tmp/tlg-mutex-<uid> without it.
#pragma once

#include "kernel/kernel_object.h"

#include <memory>
#include <string>
#include <string_view>

namespace plat::kernel {

class NamedMutex : public KernelObject {
public:
    explicit NamedMutex(int fd) : fd_(fd) {}
    ~NamedMutex() override;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

private:
    int fd_;
};

enum class MutexError { none, not_found, access_denied, io_failed };

struct MutexResult {
    std::shared_ptr<NamedMutex> mutex;
    bool existed = false;
    MutexError error = MutexError::none;
};

MutexResult create_named_mutex(std::string_view name);
MutexResult open_named_mutex(std::string_view name);

// The lock file of a name: its folder and a file name made of safe characters only, distinct
// for distinct names (exported for tests).
std::string mutex_file_path(std::string_view name);

} // namespace plat::kernel
