// The waits of a chain's processes for their own children. A process that ends while its
// parent still holds it is collected by that parent, and the kernel then forgets how it ended:
// the updater starting a working copy that ends at once may collect it before the test program
// could. So every wait4 and waitid of the chain stops until the test program has looked at the
// children it could collect (their status stays readable until then), and then goes on
// unchanged.
#pragma once

#include <sys/types.h>
#include <thread>
#include <vector>

#include "tests/e2e/ended_processes.h"

struct seccomp_notif;

namespace tlg::test {

// For the child between fork and exec (it calls only what is safe there): makes this process
// and all it starts stop at their waits for the watcher. The watcher's descriptor, or -1.
int StopWaitsForWatcher();

// Watches the waits of the chain whose process group is `group`, adding each process of the
// chain that a wait could collect to `ended`.
class ParentWaitWatcher {
public:
    ParentWaitWatcher(int listener, pid_t group, EndedProcesses& ended);
    // Stops watching. Call it once no process of the chain is left: a wait that stops for a
    // watcher that has gone fails.
    ~ParentWaitWatcher();
    ParentWaitWatcher(const ParentWaitWatcher&) = delete;
    ParentWaitWatcher& operator=(const ParentWaitWatcher&) = delete;

private:
    // A blocking wait for one child that still runs: answered once that child has ended.
    struct HeldWait {
        unsigned long long id;
        pid_t child;
        int pidfd;
    };

    void Run();
    void Answer(const seccomp_notif& wait);
    void Release(const HeldWait& held);
    void Continue(unsigned long long id);
    // Adds the child if it is a process of the chain that has ended; whether it is one that
    // still runs, as a child of waiter.
    bool LookAt(pid_t child, pid_t waiter);

    int m_listener;
    int m_stop;
    pid_t m_group;
    EndedProcesses& m_ended;
    std::vector<HeldWait> m_held;
    std::thread m_thread;
};

} // namespace tlg::test
