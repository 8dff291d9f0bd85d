// The shipped updater started as a user starts it, and every process it starts after it: the
// updater copies itself and starts the copy, which starts the scanner, and each may outlive the
// one that started it. The test program becomes the reaper of them all (a child subreaper), so
// it learns how each one ended; the chain is the process group (or, on a terminal, the session)
// of the first process; a terminal is its standard streams.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tlg::test {

class PseudoTerminal;

struct ProgramStart {
    std::string program;               // the file to run
    std::vector<std::string> arguments;
    std::string folder;                // working directory
    std::vector<std::string> environment;
    enum class Input { none, terminal } input = Input::none;
    std::string outputLog;             // stdout and stderr without a terminal ("": /dev/null)
};

struct EndedProcess {
    pid_t pid = 0;
    std::string name;   // the kernel's name of the process: its file name, cut to 15 bytes
    int exitStatus = -1; // -1 when a signal ended it
    int signal = 0;
    long peakKb = 0;     // its largest resident size
};

class ProcessChain {
public:
    // Starts the program; throws std::runtime_error when it cannot be started. The program and
    // everything it starts run without the private network's root powers (DropRootPowersOnExec).
    explicit ProcessChain(const ProgramStart& start);
    // Kills whatever of the chain still runs.
    ~ProcessChain();
    ProcessChain(const ProcessChain&) = delete;
    ProcessChain& operator=(const ProcessChain&) = delete;

    pid_t FirstPid() const { return m_first; }
    // The terminal of a chain started with Input::terminal, else null.
    PseudoTerminal* Terminal() { return m_terminal.get(); }

    // Waits until every process of the chain has ended; false when some still run after
    // timeoutMs. Collects how each ended.
    bool WaitAll(int timeoutMs);
    // Waits until a running process of the chain has this kernel name; its pid or 0.
    pid_t WaitForRunning(const std::string& name, int timeoutMs);
    // Sends a signal to every process of the chain.
    void SignalAll(int signal);

    // The processes that have ended so far, in the order they were collected.
    const std::vector<EndedProcess>& Ended() const { return m_ended; }
    // The ended processes of one name, in order.
    std::vector<EndedProcess> EndedNamed(const std::string& name) const;

private:
    struct Member {
        pid_t pid;
        std::string name;
        bool zombie;
    };
    std::vector<Member> Members() const;
    void CollectEnded();

    pid_t m_first = -1;
    std::unique_ptr<PseudoTerminal> m_terminal;
    std::vector<EndedProcess> m_ended;
};

// What a running process was started with (its arguments after the program) and its current
// directory; empty once it has ended.
std::vector<std::string> ProcessArguments(pid_t pid);
std::string ProcessFolder(pid_t pid);

// The kernel's name of the processes of a file: its name cut to 15 bytes
// ("tovoliteguardupdater.exe" runs as "tovoliteguardup").
std::string ProcessName(const std::string& fileName);

} // namespace tlg::test
