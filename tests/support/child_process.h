// A server program run as a child; stopped by its pid (SIGTERM, then SIGKILL) on destruction.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tlg::test {

class ChildProcess {
public:
    // Starts the program with its arguments; its stdout is kept for ReadLine, its stderr
    // goes to stderrPath (empty: the parent's stderr).
    ChildProcess(const std::vector<std::string>& argv, const std::string& stderrPath = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // One line of the child's stdout, without its line feed; empty on time-out or end.
    std::string ReadLine(int timeoutMs);
    // Waits up to timeoutMs for the child to end by itself; true with its exit status.
    bool Wait(int timeoutMs, int* exitStatus = nullptr);
    // Sends SIGTERM and waits up to timeoutMs; true with the exit status when it ended.
    bool Terminate(int timeoutMs, int* exitStatus = nullptr);

private:
    pid_t m_pid = -1;
    int m_stdout = -1;
    std::string m_pending;
};

} // namespace tlg::test
