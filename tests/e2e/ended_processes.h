// How the processes of a chain ended, gathered from two threads: the one that collects the
// processes that come to the test program, and the one that watches their parents collect the
// others.
#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "tests/e2e/process_status.h"

namespace tlg::test {

struct EndedProcess {
    pid_t pid = 0;
    std::string name;    // the kernel's name of the process: its file name, cut to 15 bytes
    int exitStatus = -1; // -1 when a signal ended it
    int signal = 0;
    long peakKb = 0; // its largest resident size; 0 when its parent collected it
};

class EndedProcesses {
public:
    // Adds a process that has ended (its status read while it waited to be collected), once:
    // a process seen both at its parent's wait and later is kept the first time. A process
    // that a program forked and that never started a program of its own (a library's helper
    // whose start failed, say) bears its parent's name without being a start of that program,
    // and is left out.
    void Add(const ProcessStatus& status, pid_t pid, long peakKb = 0);
    // Says that no process of the chain is left.
    void MarkChainEnded();
    // Waits until the chain has ended; false after timeoutMs.
    bool WaitChainEnded(int timeoutMs);
    // The processes that have ended so far, in the order they were seen.
    std::vector<EndedProcess> List() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<EndedProcess> m_ended;
    std::set<std::pair<pid_t, unsigned long long>> m_seen; // pid and start time
    bool m_chainEnded = false;
};

} // namespace tlg::test
