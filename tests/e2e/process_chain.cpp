#include "tests/e2e/process_chain.h"

#include "tests/e2e/pseudo_terminal.h"
#include "tests/support/private_network.h"

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tlg::test {
namespace {

constexpr int kPollMs = 5;
constexpr std::size_t kKernelNameLength = 15;

struct ProcStat {
    std::string name;
    char state = '?';
    pid_t parent = 0;
    pid_t group = 0;
};

// /proc/PID/stat: "pid (name) state ppid pgrp ..."; the name may hold blanks and ")".
bool ReadStat(pid_t pid, ProcStat& stat) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    // One line. getline turns the read error of a process that has just gone (ESRCH) into a
    // failed stream, where reading the buffer directly would throw it.
    std::string text;
    std::getline(in, text);
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 >= text.size())
        return false;
    stat.name = text.substr(open + 1, close - open - 1);
    const char* rest = text.c_str() + close + 2;
    char* end = nullptr;
    stat.state = *rest;
    stat.parent = static_cast<pid_t>(std::strtol(rest + 1, &end, 10));
    stat.group = static_cast<pid_t>(std::strtol(end, &end, 10));
    return true;
}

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

[[noreturn]] void StartInChild(const ProgramStart& start, const ExecImage& image,
                               const char* terminal) {
    if (terminal) {
        // A session of its own with the pseudo-terminal on the standard streams, but not as
        // its controlling terminal: as the leader of the session, the first process ending
        // would send a hang-up to the working copy it left running on the terminal (in a
        // user's terminal the shell leads the session, and nothing hangs up).
        setsid();
        const int tty = open(terminal, O_RDWR | O_NOCTTY);
        if (tty < 0) _exit(126);
        dup2(tty, 0);
        dup2(tty, 1);
        dup2(tty, 2);
    } else {
        setpgid(0, 0);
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
    m_first = fork();
    if (m_first < 0) throw std::runtime_error("cannot start " + start.program);
    if (m_first == 0) StartInChild(start, image, terminal);
    // The group exists before the parent looks for it: the chain's processes are found by it,
    // and a look before it exists would find the chain ended before it began. Without a
    // terminal the parent makes it (the child's setpgid may come later); with one the child
    // makes it with its session, and the parent waits for that.
    if (!m_terminal) setpgid(m_first, m_first);
    for (pid_t group = getpgid(m_first); group != m_first && group != -1; group = getpgid(m_first))
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

ProcessChain::~ProcessChain() {
    if (!WaitAll(0)) {
        SignalAll(SIGKILL);
        WaitAll(5000);
    }
}

std::vector<ProcessChain::Member> ProcessChain::Members() const {
    std::vector<Member> members;
    DIR* proc = opendir("/proc");
    if (!proc) return members;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const pid_t pid = static_cast<pid_t>(std::strtol(entry->d_name, &end, 10));
        ProcStat stat;
        if (pid <= 0 || *end != '\0' || !ReadStat(pid, stat) || stat.group != m_first) continue;
        members.push_back({pid, stat.name, stat.state == 'Z' && stat.parent == getpid()});
    }
    closedir(proc);
    return members;
}

void ProcessChain::CollectEnded() {
    for (const Member& member : Members()) {
        if (!member.zombie) continue;
        int status = 0;
        rusage usage{};
        if (wait4(member.pid, &status, WNOHANG, &usage) != member.pid) continue;
        EndedProcess ended{member.pid, member.name, -1, 0, usage.ru_maxrss};
        if (WIFEXITED(status))
            ended.exitStatus = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            ended.signal = WTERMSIG(status);
        m_ended.push_back(ended);
    }
}

bool ProcessChain::WaitAll(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Every process of the chain has a parent in the chain or is this program's child, so the
    // chain can only have ended once a child of this program has: the processes are looked up
    // only then (a look costs a read of every process's status, which would slow the runs
    // measured by the benchmarks).
    bool look = true;
    for (;;) {
        if (m_terminal) m_terminal->Drain();
        if (look) {
            CollectEnded();
            if (Members().empty()) return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        siginfo_t ended{};
        look = waitid(P_ALL, 0, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid != 0;
    }
}

pid_t ProcessChain::WaitForRunning(const std::string& name, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (m_terminal) m_terminal->Drain();
        // The kernel names a process before its arguments are in place: wait for both.
        for (const Member& member : Members())
            if (member.name == name && !member.zombie && !ProcessArguments(member.pid).empty())
                return member.pid;
        if (std::chrono::steady_clock::now() >= deadline) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

void ProcessChain::SignalAll(int signal) {
    kill(-m_first, signal);
}

std::vector<EndedProcess> ProcessChain::EndedNamed(const std::string& name) const {
    std::vector<EndedProcess> named;
    for (const EndedProcess& ended : m_ended)
        if (ended.name == name) named.push_back(ended);
    return named;
}

} // namespace tlg::test
