#include "process/child_process.h"
#include "win32/synch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace plat::process {

namespace {

// How a shell reports a program that a signal ended.
constexpr int kSignalStatusBase = 128;

int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// The child starts with no blocked signals and with the signals a program expects in their
// default state, whatever the updater did with them (SIGPIPE is ignored for its sockets).
bool prepare_attributes(posix_spawnattr_t& attributes) {
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    return posix_spawnattr_init(&attributes) == 0 &&
           posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
           posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
           posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) ==
               0;
}

} // namespace

ChildProcess::~ChildProcess() {
    if (pidfd_ >= 0) ::close(pidfd_);
    if (!ended_) reap(false);
}

bool ChildProcess::reap(bool block) {
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    // ECHILD: someone else reaped it; it has ended all the same, how is not known.
    ended_ = result == pid_ || (result < 0 && errno == ECHILD);
    if (result == pid_)
        status_ = WIFEXITED(status)
                      ? WEXITSTATUS(status)
                      : (WIFSIGNALED(status) ? kSignalStatusBase + WTERMSIG(status) : 1);
    return ended_;
}

std::optional<int> ChildProcess::exit_status() {
    if (!ended_ && !reap(false)) return std::nullopt;
    return status_.value_or(1);
}

KernelObject::WaitResult ChildProcess::wait(DWORD milliseconds) {
    if (ended_ || reap(false)) return WaitResult::signalled;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Rounded up, so that a wait never ends before its time-out has passed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (milliseconds != INFINITE && left <= 0) return WaitResult::timed_out;
        if (pidfd_ >= 0) {
            pollfd ready{pidfd_, POLLIN, 0};
            const int timeout = milliseconds == INFINITE ? -1 : static_cast<int>(left);
            if (::poll(&ready, 1, timeout) > 0)
                return reap(true) ? WaitResult::signalled : WaitResult::timed_out;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(
                milliseconds == INFINITE ? 10 : std::min<long long>(10, left)));
        }
        if (reap(false)) return WaitResult::signalled;
    }
}

Outcome<std::shared_ptr<ChildProcess>> start_program(const StartRequest& request) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& argument : request.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return {nullptr, ENOMEM};
    if (!prepare_attributes(attributes)) {
        posix_spawn_file_actions_destroy(&actions);
        return {nullptr, ENOMEM};
    }
    // The program gets the standard streams and nothing else: no connection, lock or file of
    // the updater, also none that a library opened without close-on-exec.
    int error = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    if (error == 0 && request.working_directory)
        error = posix_spawn_file_actions_addchdir_np(&actions, request.working_directory->c_str());
    pid_t pid = -1;
    if (error == 0)
        error =
            posix_spawn(&pid, request.program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return {nullptr, error};
    return {std::make_shared<ChildProcess>(pid, open_pidfd(pid)), 0};
}

} // namespace plat::process
