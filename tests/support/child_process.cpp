/*
 * Starts a program by fork and execv with its standard output on a pipe, hands that output back
 * line by line, and stops and reaps the child. A positive m_pid means a child still to be reaped;
 * Wait sets it to -1 afterwards, so that later calls neither signal nor wait for that number
 * again. Bytes read beyond a returned line stay in m_pending for the next ReadLine.
 */
#include "tests/support/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tlg::test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& stderrPath) {
    int out[2];
    // O_CLOEXEC closes both pipe ends at the exec; the copy that dup2 puts on standard output
    // lacks the flag and survives.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid < 0) throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        // The server ends with the test that started it, even one that dies without running
        // its destructors: left behind, it would keep the test's output open, and ctest would
        // wait for that output's end until its time-out.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent ended before the prctl call, its death signal will not come; the changed
        // parent id shows this.
        if (getppid() != parent) _exit(127);
        dup2(out[1], STDOUT_FILENO);
        if (!stderrPath.empty()) {
            int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0) dup2(err, STDERR_FILENO);
        }
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // _exit skips the exit handlers and stream buffers copied from the parent.
        _exit(127);
    }
    // While the parent held this end open, reading would not report the end of output.
    close(out[1]);
    m_stdout = out[0];
}

ChildProcess::~ChildProcess() {
    if (m_pid > 0 && !Terminate(3000)) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_stdout >= 0) close(m_stdout);
}

std::string ChildProcess::ReadLine(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::size_t eol = m_pending.find('\n');
        if (eol != std::string::npos) {
            std::string line = m_pending.substr(0, eol);
            m_pending.erase(0, eol + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return "";
        pollfd p{m_stdout, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
        char chunk[256];
        ssize_t n = read(m_stdout, chunk, sizeof chunk);
        if (n <= 0) return "";
        m_pending.append(chunk, static_cast<std::size_t>(n));
    }
}

bool ChildProcess::Terminate(int timeoutMs, int* exitStatus) {
    // The guard matters: kill with -1 would signal every process it may reach.
    if (m_pid > 0) kill(m_pid, SIGTERM);
    return Wait(timeoutMs, exitStatus);
}

bool ChildProcess::Wait(int timeoutMs, int* exitStatus) {
    if (m_pid <= 0) return true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        pid_t done = waitpid(m_pid, &status, WNOHANG);
        // ECHILD means there is no child left to wait for; it counts as ended with status 0.
        // Otherwise the status is waitpid's raw value, where exit code 1 reads as 256.
        if (done == m_pid || (done < 0 && errno == ECHILD)) {
            if (exitStatus) *exitStatus = status;
            m_pid = -1;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace tlg::test
