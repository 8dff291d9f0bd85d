#include "tests/e2e/process_chain.h"

#include "tests/e2e/parent_waits.h"
#include "tests/e2e/pseudo_terminal.h"
#include "tests/support/private_network.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tlg::test {
namespace {

constexpr int kPollMs = 5;
constexpr std::size_t kKernelNameLength = 15;
constexpr int kNoWatcherStatus = 125;

// Everything the child needs, made before fork: after it, a child of a threaded program may
// only call what is safe between fork and exec.
struct ExecImage {
    std::vector<char*> argv;
    std::vector<char*> envp;
    explicit ExecImage(const ProgramStart& start) {
        argv.push_back(const_cast<char*>(start.program.c_str()));
        for (const std::string& a : start.arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : start.environment)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
    }
};

// Sends the watcher's descriptor to the test program.
bool SendDescriptor(int channel, int descriptor) {
    char byte = 0;
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
    return sendmsg(channel, &message, 0) == 1;
}

// The descriptor the child sent, or -1 when it ended without sending one.
int ReceiveDescriptor(int channel) {
    char byte = 0;
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t received;
    do {
        received = recvmsg(channel, &message, MSG_CMSG_CLOEXEC);
    } while (received < 0 && errno == EINTR);
    const cmsghdr* header = received == 1 ? CMSG_FIRSTHDR(&message) : nullptr;
    if (!header || header->cmsg_type != SCM_RIGHTS) return -1;
    int descriptor = -1;
    std::memcpy(&descriptor, CMSG_DATA(header), sizeof(int));
    return descriptor;
}

[[noreturn]] void StartInChild(const ProgramStart& start, const ExecImage& image,
                               const char* terminal, int channel) {
    // The group (or session) first: the test program waits for the chain's processes by it
    // once it has the watcher's descriptor.
    if (terminal) {
        // A session of its own with the pseudo-terminal on the standard streams, but not as
        // its controlling terminal: as the leader of the session, the first process ending
        // would send a hang-up to the working copy it left running on the terminal (in a
        // user's terminal the shell leads the session, and nothing hangs up).
        setsid();
    } else {
        setpgid(0, 0);
    }
    const int watcher = StopWaitsForWatcher();
    if (watcher < 0 || !SendDescriptor(channel, watcher)) _exit(kNoWatcherStatus);
    close(watcher);
    close(channel);
    if (terminal) {
        const int tty = open(terminal, O_RDWR | O_NOCTTY);
        if (tty < 0) _exit(126);
        dup2(tty, 0);
        dup2(tty, 1);
        dup2(tty, 2);
    } else {
        const int in = open("/dev/null", O_RDONLY);
        const int out = start.outputLog.empty()
                            ? open("/dev/null", O_WRONLY)
                            : open(start.outputLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in < 0 || out < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
    }
    if (chdir(start.folder.c_str()) != 0 || !DropRootPowersOnExec()) _exit(126);
    execve(image.argv[0], image.argv.data(), image.envp.data());
    _exit(127);
}

// A process of the chain that is still running with this name (and its arguments in place:
// the kernel names a process before they are); 0 when there is none.
pid_t FindRunning(pid_t group, const std::string& name) {
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    pid_t found = 0;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const pid_t pid = static_cast<pid_t>(std::strtol(entry->d_name, &end, 10));
        if (pid <= 0 || *end != '\0') continue;
        const std::optional<ProcessStatus> status = ReadProcessStatus(pid);
        if (status && status->group == group && status->name == name && status->state != 'Z' &&
            !ProcessArguments(pid).empty()) {
            found = pid;
            break;
        }
    }
    closedir(proc);
    return found;
}

} // namespace

std::vector<std::string> ProcessArguments(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(in, argument, '\0');)
        arguments.push_back(argument);
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return arguments;
}

std::string ProcessFolder(pid_t pid) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error).string();
}

std::string ProcessName(const std::string& fileName) {
    return fileName.substr(0, kKernelNameLength);
}

ProcessChain::ProcessChain(const ProgramStart& start) {
    // Processes whose parent ends come to this one, so their ends can be collected.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    if (start.input == ProgramStart::Input::terminal)
        m_terminal = std::make_unique<PseudoTerminal>();
    const ExecImage image(start);
    const char* terminal = m_terminal ? m_terminal->DevicePath().c_str() : nullptr;
    int channel[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        throw std::runtime_error("cannot start " + start.program);
    m_first = fork();
    if (m_first == 0) StartInChild(start, image, terminal, channel[1]);
    close(channel[1]);
    const int watcher = m_first > 0 ? ReceiveDescriptor(channel[0]) : -1;
    close(channel[0]);
    if (m_first < 0) throw std::runtime_error("cannot start " + start.program);
    if (watcher < 0) {
        waitpid(m_first, nullptr, 0);
        throw std::runtime_error("cannot follow the waits of " + start.program +
                                 " (seccomp user notification needs root and Linux 5.5)");
    }
    m_watcher = std::make_unique<ParentWaitWatcher>(watcher, m_first, m_ended);
    m_collector = std::thread([this] { CollectUntilChainEnds(); });
}

ProcessChain::~ProcessChain() {
    if (!m_ended.WaitChainEnded(0)) SignalAll(SIGKILL);
    // Both end once the last process of the chain has been collected.
    m_collector.join();
    m_watcher.reset();
}

void ProcessChain::CollectUntilChainEnds() {
    // Every process of the chain is a child of this program or has a parent in the chain,
    // and the children of a parent that ends come here: once no child of the chain's group is
    // left here, none is left at all.
    for (;;) {
        siginfo_t ended{};
        if (waitid(P_PGID, static_cast<id_t>(m_first), &ended, WEXITED | WNOWAIT) != 0) {
            if (errno == EINTR) continue;
            break; // ECHILD
        }
        // The name is read while the process waits to be collected.
        std::optional<ProcessStatus> status = ReadProcessStatus(ended.si_pid);
        int waitStatus = 0;
        rusage usage{};
        while (wait4(ended.si_pid, &waitStatus, 0, &usage) < 0 && errno == EINTR) {
        }
        if (!status) continue;
        status->waitStatus = waitStatus;
        m_ended.Add(*status, ended.si_pid, usage.ru_maxrss);
    }
    m_ended.MarkChainEnded();
}

bool ProcessChain::WaitAll(int timeoutMs) {
    if (!m_terminal) return m_ended.WaitChainEnded(timeoutMs);
    // A program on a terminal blocks once the terminal is full: it is read while waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        m_terminal->Drain();
        if (m_ended.WaitChainEnded(kPollMs)) {
            m_terminal->Drain();
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
    }
}

pid_t ProcessChain::WaitForRunning(const std::string& name, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (m_terminal) m_terminal->Drain();
        if (const pid_t found = FindRunning(m_first, name)) return found;
        if (std::chrono::steady_clock::now() >= deadline) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

void ProcessChain::SignalAll(int signal) {
    kill(-m_first, signal);
}

std::vector<EndedProcess> ProcessChain::EndedNamed(const std::string& name) const {
    std::vector<EndedProcess> named;
    for (const EndedProcess& ended : m_ended.List())
        if (ended.name == name) named.push_back(ended);
    return named;
}

} // namespace tlg::test
