// What the kernel tells anyone about a process in /proc/PID/stat: its name, state, parent,
// group, and once it has ended (until it is collected) how it ended.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace tlg::test {

struct ProcessStatus {
    std::string name; // its file name, cut to 15 bytes
    char state = '?'; // 'Z' once it has ended and waits to be collected
    pid_t parent = 0;
    pid_t group = 0;
    bool forkedOnly = false;          // made by fork and never started a program of its own
    unsigned long long startTime = 0; // with the pid, tells this process from a later one
    int exitSignal = 0;               // what its parent is told of its end: SIGCHLD for a process
    int waitStatus = 0;               // its end as waitpid reports it, once it has ended
};

// The status of a process or thread; nothing once it has been collected.
std::optional<ProcessStatus> ReadProcessStatus(pid_t pid);

} // namespace tlg::test
