/*
 * Stops the wait4 and waitid calls of a process tree with a seccomp filter and records ended
 * children before their parent can collect them. One thread polls a stop eventfd, the filter's
 * listener and a pidfd per held wait. Answer reads the children's state from /proc, then replies
 * at once, lets the kernel run the call, or holds it until the child ends. After construction that
 * thread alone touches the held waits, and the destructor joins it before closing the descriptors
 * it polls.
 */
#include "tests/e2e/parent_waits.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tlg::test {
namespace {

#if defined(__x86_64__)
// The filter compares this before the call number, because a number means different calls in
// different architectures' tables.
constexpr unsigned kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "the waits of a chain are followed on x86-64 and AArch64"
#endif

// wait4 and waitid stop for the watcher; every other call, and every call of another
// architecture's table, runs as it is.
sock_filter kWaitFilter[] = {
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_wait4, 2, 0),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_waitid, 1, 0),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
};

// The process a thread belongs to.
pid_t ThreadGroupOf(pid_t thread) {
    std::ifstream in("/proc/" + std::to_string(thread) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Tgid:", 0) == 0) return static_cast<pid_t>(std::stol(line.substr(5)));
    return thread;
}

// The children of a process, of all its threads.
std::vector<pid_t> ChildrenOf(pid_t process) {
    std::vector<pid_t> children;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(process) + "/task";
    // With the error code, a process that has already gone gives an empty list here instead of an
    // exception.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream in(task.path() / "children");
        for (pid_t child = 0; in >> child;)
            children.push_back(child);
    }
    return children;
}

// The process a pidfd of another process refers to, or 0.
pid_t PidOfDescriptor(pid_t process, int descriptor) {
    std::ifstream in("/proc/" + std::to_string(process) + "/fdinfo/" + std::to_string(descriptor));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Pid:", 0) == 0) return static_cast<pid_t>(std::stol(line.substr(4)));
    // Answer treats 0 like "any child" and looks at all of the waiter's children.
    return 0;
}

void Reply(int listener, unsigned long long id, unsigned flags) {
    seccomp_notif_resp response{};
    response.id = id;
    response.flags = flags;
    // ENOENT: the waiting thread has gone meanwhile.
    ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response);
}

} // namespace

int StopWaitsForWatcher() {
    // The kernel accepts the filter only if the calling thread has no_new_privs set or holds
    // CAP_SYS_ADMIN; otherwise the result is -1.
    const sock_fprog program{static_cast<unsigned short>(std::size(kWaitFilter)), kWaitFilter};
    return static_cast<int>(
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
}

ParentWaitWatcher::ParentWaitWatcher(int listener, pid_t group, EndedProcesses& ended)
    : m_listener(listener), m_stop(eventfd(0, EFD_CLOEXEC)), m_group(group), m_ended(ended),
      m_thread([this] { Run(); }) {}

ParentWaitWatcher::~ParentWaitWatcher() {
    const std::uint64_t one = 1;
    if (write(m_stop, &one, sizeof one) != sizeof one) std::terminate();
    // Joined before the closes, so that Run never polls a closed or reused descriptor.
    m_thread.join();
    close(m_stop);
    close(m_listener);
}

void ParentWaitWatcher::Run() {
    bool listening = true;
    for (;;) {
        // Slot 0 is the stop, slot 1 the listener, slot 2 + i belongs to m_held[i]. poll skips a
        // negative descriptor, so a hung-up listener keeps its slot without waking the loop again
        // and again.
        std::vector<pollfd> ready{{m_stop, POLLIN, 0}, {listening ? m_listener : -1, POLLIN, 0}};
        for (const HeldWait& held : m_held)
            ready.push_back({held.pidfd, POLLIN, 0});
        if (poll(ready.data(), ready.size(), -1) < 0) continue; // EINTR
        if (ready[0].revents) break;
        // The held waits first: answering a new wait may hold one more.
        for (std::size_t i = m_held.size(); i-- > 0;)
            if (ready[2 + i].revents) {
                Release(m_held[i]);
                // Counting down keeps the slots paired: with waits 0 and 2 ready, erasing 2 leaves
                // 0 in place.
                m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(i));
            }
        if (ready[1].revents & POLLIN) {
            // Zeroed because the kernel rejects a receive buffer that is not.
            seccomp_notif wait{};
            if (ioctl(m_listener, SECCOMP_IOCTL_NOTIF_RECV, &wait) == 0) Answer(wait);
        } else if (ready[1].revents) {
            // Hung up: no process with the filter is left.
            listening = false;
        }
    }
    for (const HeldWait& held : m_held)
        Release(held);
}

void ParentWaitWatcher::Answer(const seccomp_notif& wait) {
    // The notification names a thread, while a child's parent in /proc is a process.
    const pid_t waiter = ThreadGroupOf(static_cast<pid_t>(wait.pid));
    const auto& arguments = wait.data.args;
    pid_t child = -1; // any
    int options = 0;
    if (wait.data.nr == __NR_wait4) {
        child = static_cast<pid_t>(arguments[0]);
        options = static_cast<int>(arguments[2]);
    } else {
        options = static_cast<int>(arguments[3]);
        if (arguments[0] == P_PID) child = static_cast<pid_t>(arguments[1]);
        if (arguments[0] == P_PIDFD)
            child = PidOfDescriptor(waiter, static_cast<int>(arguments[1]));
    }
    // wait4(-1), wait4(-5) and waitid(P_PGID) all end up here, since none names a single child.
    if (child <= 0) {
        for (const pid_t each : ChildrenOf(waiter))
            LookAt(each, waiter);
        return Continue(wait.id);
    }
    if (!LookAt(child, waiter)) return Continue(wait.id);
    // The child runs. A look that does not wait finds it running: answered here, so that it
    // cannot end between this look and the call's own.
    if (wait.data.nr == __NR_wait4 && options == WNOHANG) return Reply(m_listener, wait.id, 0);
    // A pidfd turns readable when the process ends, not when it stops or continues, so a wait that
    // also asks for those is not held.
    if ((options & (WNOHANG | WUNTRACED | WCONTINUED)) == 0) {
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
        if (pidfd >= 0) {
            m_held.push_back({wait.id, child, pidfd});
            return;
        }
    }
    Continue(wait.id);
}

void ParentWaitWatcher::Release(const HeldWait& held) {
    // The child may still run if the watcher is stopping. Looking comes before Continue, after
    // which the waiter may collect the child.
    if (const auto status = ReadProcessStatus(held.child); status && status->state == 'Z')
        LookAt(held.child, status->parent);
    close(held.pidfd);
    Continue(held.id);
}

void ParentWaitWatcher::Continue(unsigned long long id) {
    Reply(m_listener, id, SECCOMP_USER_NOTIF_FLAG_CONTINUE);
}

bool ParentWaitWatcher::LookAt(pid_t child, pid_t waiter) {
    const std::optional<ProcessStatus> status = ReadProcessStatus(child);
    // A plain wait collects only children whose exit signal is SIGCHLD.
    if (!status || status->parent != waiter || status->group != m_group ||
        status->exitSignal != SIGCHLD)
        return false;
    if (status->state != 'Z') return true;
    m_ended.Add(*status, child);
    // False covers both a child just recorded and one that does not count; either way Answer lets
    // the call go on.
    return false;
}

} // namespace tlg::test
