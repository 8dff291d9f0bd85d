// The shipped updater started on a terminal stays in the foreground: the installed updater
// waits for the working copy it started, Ctrl-C typed on the terminal and a request to end
// sent to it alone end the run as Stop does, and its exit status is the copy's. The updater
// is started as a shell starts a command: by a session leader whose controlling terminal the
// pseudo-terminal is (setsid --ctty --wait, which ends with the updater's status), so that a
// typed Ctrl-C reaches the foreground job.
#include "tests/e2e/pseudo_terminal.h"
#include "tests/e2e/updater_fixture.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace tlg::test {
namespace {

constexpr const char* kStopMessage = "Updating stopped.";
constexpr int kTextTimeoutMs = 30000;

// The process whose parent is parent, waited for (bounded); 0 when none came.
pid_t ChildOf(pid_t parent) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
            std::istringstream rest(line.substr(line.rfind(')') + 2));
            char state = 0;
            pid_t ppid = 0;
            rest >> state >> ppid;
            if (ppid == parent) return static_cast<pid_t>(std::stol(entry.path().filename()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// Whether the process still runs (not ended, not a zombie).
bool Running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return false;
    return line[line.rfind(')') + 2] != 'Z';
}

// A release whose downloads last a few seconds, and the installed updater started on a
// terminal, with its working copy at work.
class ForegroundTest : public UpdaterTest {
protected:
    // The installed updater as a shell on the terminal starts it; m_updater and m_copy are
    // its process and the working copy's.
    std::unique_ptr<ProcessChain> StartOnTerminal() {
        auto chain = Start("/usr/bin/setsid", m_install,
                           {"--ctty", "--wait", m_install + "/tovoliteguardupdater.exe"},
                           {"TERM=xterm"}, ProgramStart::Input::terminal);
        m_updater = ChildOf(chain->FirstPid());
        m_copy = m_updater ? ChildOf(m_updater) : 0;
        return chain;
    }
    // Waits until the copy is fetching the release's large file: its window is up and it
    // holds its name (what it fetched waits unswitched until the whole set is in).
    static bool CopyAtWork(ProcessChain& chain) {
        return chain.Terminal()->WaitFor("large.dat", 20000);
    }
    void PaceTheRelease() {
        m_release.WriteFile("signatures/large.dat", std::string(400000, 'l'));
        VendorSideSettings paced;
        paced.limitRate = 100000;
        StartVendor(paced);
    }
    // The status the shell saw: the session leader's, which is the updater's.
    static int ShellStatus(const ProcessChain& chain) {
        for (const EndedProcess& process : chain.Ended())
            if (process.pid == chain.FirstPid()) return process.exitStatus;
        return -2;
    }

    pid_t m_updater = 0;
    pid_t m_copy = 0;
};

// How a stop reaches the run: typed on the terminal, or sent to the installed updater alone.
struct StopCase {
    const char* name;
    std::function<void(pid_t updater)> stop; // null: Ctrl-C typed
};

TEST_F(ForegroundTest, CtrlCOrARequestToEndStopsTheRunAndTheFirstProcessWaitsForIt) {
    PaceTheRelease();
    const StopCase cases[] = {
        {"Ctrl-C", nullptr},
        {"SIGTERM to the updater", [](pid_t updater) { kill(updater, SIGTERM); }},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_install + "/signatures/large.dat");
        auto chain = StartOnTerminal();
        ASSERT_NE(m_copy, 0) << chain->Terminal()->Output();
        ASSERT_TRUE(CopyAtWork(*chain)) << chain->Terminal()->Output();
        EXPECT_TRUE(Running(m_updater)) << "the installed updater did not wait";

        if (c.stop)
            c.stop(m_updater);
        else
            chain->Terminal()->Type("\x03");
        // The stop message is the copy's, on the terminal; the run ends once it is read.
        ASSERT_TRUE(chain->Terminal()->WaitFor(kStopMessage, kTextTimeoutMs))
            << chain->Terminal()->Output();
        EXPECT_TRUE(Running(m_updater)) << "the installed updater did not wait";
        chain->Terminal()->Type("\r");
        ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs));

        EXPECT_EQ(ShellStatus(*chain), 0) << "a stopped run ends with status 0";
        EXPECT_FALSE(std::filesystem::exists(m_install + "/signatures/large.dat"));
    }
    EXPECT_TRUE(ReadScannerStarts(m_user.ScannerLog()).empty()) << "a stopped run starts nothing";
}

TEST_F(ForegroundTest, TheFirstProcessEndsWithTheWorkingCopysStatus) {
    // The locator answers, the web server does not: the copy shows its error, status 1.
    StartVendor().StopWebServer();
    auto chain = StartOnTerminal();
    ASSERT_TRUE(chain->Terminal()->WaitFor("Error updating TovoLiteGuard", kTextTimeoutMs))
        << chain->Terminal()->Output();
    EXPECT_TRUE(Running(m_updater)) << "the installed updater did not wait";
    chain->Terminal()->Type("\r");
    ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs));
    EXPECT_EQ(ShellStatus(*chain), 1);
}

} // namespace
} // namespace tlg::test
