// The shipped updater started as a user starts it, and every process it starts after it: the
// updater copies itself and starts the copy, which starts the scanner, and each may outlive the
// one that started it. The chain is the process group (or, on a terminal, the session) of the
// first process; a terminal is its standard streams. The test program learns how each process
// of the chain ended without looking for them: it becomes the reaper of every process whose
// parent ends first (a child subreaper) and collects those as they end, and it sees the others
// at their parent's wait (ParentWaitWatcher).
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "tests/e2e/ended_processes.h"

namespace tlg::test {

class ParentWaitWatcher;
class PseudoTerminal;

struct ProgramStart {
    std::string program; // the file to run
    std::vector<std::string> arguments;
    std::string folder; // working directory
    std::vector<std::string> environment;
    enum class Input { none, terminal } input = Input::none;
    std::string outputLog; // stdout and stderr without a terminal ("": /dev/null)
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
    // timeoutMs.
    bool WaitAll(int timeoutMs);
    // Waits until a running process of the chain has this kernel name; its pid or 0.
    pid_t WaitForRunning(const std::string& name, int timeoutMs);
    // Sends a signal to every process of the chain.
    void SignalAll(int signal);

    // The processes that have ended so far, in the order they were seen.
    std::vector<EndedProcess> Ended() const { return m_ended.List(); }
    // The ended processes of one name, in order.
    std::vector<EndedProcess> EndedNamed(const std::string& name) const;

private:
    // Collects the processes of the chain that come to this program as they end, until none
    // is left.
    void CollectUntilChainEnds();

    pid_t m_first = -1;
    std::unique_ptr<PseudoTerminal> m_terminal;
    EndedProcesses m_ended;
    std::unique_ptr<ParentWaitWatcher> m_watcher;
    std::thread m_collector;
};

// What a running process was started with (its arguments after the program) and its current
// directory; empty once it has ended.
std::vector<std::string> ProcessArguments(pid_t pid);
std::string ProcessFolder(pid_t pid);

// The kernel's name of the processes of a file: its name cut to 15 bytes
// ("tovoliteguardupdater.exe" runs as "tovoliteguardup").
std::string ProcessName(const std::string& fileName);

} // namespace tlg::test
