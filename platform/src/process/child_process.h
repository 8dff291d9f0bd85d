// A started program and its start. The start uses posix_spawn, which reports a failed exec
// (a missing interpreter, a format the kernel cannot run) to the caller before it returns. The
// program inherits the standard streams and no other descriptor.
#pragma once

#include "kernel/kernel_object.h"
#include "outcome.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace plat::process {

class ChildProcess : public KernelObject {
public:
    ChildProcess(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
    ~ChildProcess() override;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Signalled once the program has ended; the ended child is reaped then.
    WaitResult wait(DWORD milliseconds) override;
    pid_t pid() const { return pid_; }
    // Its exit status once it has ended (128 and the signal's number for a signal's end); empty
    // while it runs.
    std::optional<int> exit_status();

private:
    bool reap(bool block);

    pid_t pid_;
    int pidfd_; // -1 when the kernel has no process descriptors; waits then poll
    bool ended_ = false;
    std::optional<int> status_;
};

struct StartRequest {
    std::string program;                // absolute Linux path
    std::vector<std::string> arguments; // after the program name
    std::optional<std::string> working_directory;
};

// The started process, or the errno value of a failed start.
Outcome<std::shared_ptr<ChildProcess>> start_program(const StartRequest& request);

} // namespace plat::process
