/*
 * Exercises RunProgram against small shell scripts that stand in for real programs, all written
 * and looked up by names relative to the current folder. Each script leaves evidence behind, a
 * "done" marker or its process id, and the tests compare that with RunProgram's return value and
 * the time it took. The wait limit is a global the tests share, so the fixture puts it back after
 * each one.
 */
#include "launcher/launcher.h"

#include "tests/support/scratch_folder.h"
#include "user/display/message_box_log.h"
#include "win32/user.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The temporary stream is closed at the end of the statement, so the script is complete on disk
// before anything tries to start it.
void write_program(const char* name, const std::string& body) {
    std::ofstream(name) << "#!/bin/sh\n" << body;
}

int ticks = 0;
// Runs only when this thread dispatches its messages, so the count shows whether a blocking call
// kept serving the queue.
void CALLBACK count_tick(HWND, UINT, UINT_PTR, DWORD) {
    ++ticks;
}

class RunProgramTest : public testing::Test {
protected:
    void TearDown() override { g_iRunProgramWaitLimitMs = 60000; }
    tlg::test::ScratchFolder scratch_;
};

TEST_F(RunProgramTest, WaitsForTheEndWhileServingTheThreadsMessages) {
    write_program("vcredist_x86.exe", "sleep 0.25\n: > done\n");
    ticks = 0;
    // With no window the system picks the timer's id, and KillTimer needs that returned value.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, count_tick);
    const auto start = Clock::now();
    EXPECT_EQ(RunProgram("vcredist_x86.exe", "", "", 1), 1);
    const auto waited = Clock::now() - start;
    KillTimer(nullptr, timer);
    EXPECT_TRUE(fs::exists("done"));
    EXPECT_LT(waited, std::chrono::seconds(5));
    // The queue is served between the 100 ms steps: at least twice for a 250 ms program.
    EXPECT_GE(ticks, 2) << "the timer must fire during the wait";
}

TEST_F(RunProgramTest, StopsWaitingAtTheBoundAndLeavesTheProgramRunning) {
    g_iRunProgramWaitLimitMs = 300;
    // exec replaces the shell, so the id written by $$ is the sleeping program's own and the kill
    // below ends it.
    write_program("tovoliteguard.exe", "echo $$ > pid\nexec sleep 30\n");
    const auto start = Clock::now();
    EXPECT_EQ(RunProgram("tovoliteguard.exe", "/noupdate", ".", 1), 1);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(5));
    pid_t pid = 0;
    std::ifstream("pid") >> pid;
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), 0) << "the program keeps running";
    ::kill(pid, SIGKILL);
}

TEST_F(RunProgramTest, WithoutWaitReturnsAtOnceAndAFailedStartShowsNothing) {
    // The two-second sleep makes the missing marker conclusive: a call that waited would find it.
    write_program("tlgupd.exe", "sleep 2\n: > done\n");
    EXPECT_EQ(RunProgram("tlgupd.exe", "/nocopy /startup", ".", 0), 1);
    EXPECT_FALSE(fs::exists("done"));

    plat::ui::clear_message_box_calls();
    EXPECT_EQ(RunProgram("missing.exe", "", ".", 1), 0);
    EXPECT_TRUE(plat::ui::message_box_calls().empty());
}

} // namespace
