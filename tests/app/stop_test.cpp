// The stop: the Stop button, Enter, Escape and the close box each halt the run, show the stop
// message and end the process with status 0, also while a file is being written. Each case runs
// the window in a child process, which the stop ends.
#include "catalog/message_catalog.h"
#include "files/file_access.h"
#include "tests/app/stand_in_scanner.h"
#include "tests/app/watched_window.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"
#include "update/progress.h"
#include "update/stale_temp_files.h"
#include "user/display/display.h"
#include "user/display/headless_display.h"
#include "user/display/message_box_log.h"
#include "user/input.h"
#include "win32/synch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tlg::test {
namespace {

namespace fs = std::filesystem;
namespace input = plat::user::input;
using namespace std::chrono_literals;

using StopGesture = std::function<void(WatchedWindow&)>;

int g_report = -1;

// The child's message boxes go to the parent as "caption|text" and are answered with OK.
int ReportMessageBox(HWND, const char* text, const char* caption, UINT) {
    const std::string line = std::string(caption) + "|" + text;
    (void)!::write(g_report, line.data(), line.size());
    return IDOK;
}

struct ChildEnd {
    int status = -1;      // the exit status, -1 when the child did not exit by itself
    std::string messages; // what its message boxes showed
};

// Runs `child` in a child process and waits for its end.
ChildEnd RunInChild(const std::function<void()>& child) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_ends[0]);
        g_report = pipe_ends[1];
        child();
        ::_exit(99); // the stop ends the process before this
    }
    ::close(pipe_ends[1]);
    ChildEnd end;
    char piece[512];
    for (ssize_t n; (n = ::read(pipe_ends[0], piece, sizeof piece)) > 0;)
        end.messages.append(piece, static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
    return end;
}

// The window comes up with the run counted as started (no worker) and the gesture is made
// on its first tick.
void ShowWindowAndStop(const StopGesture& stop) {
    plat::ui::set_message_box_presenter(ReportMessageBox);
    plat::user::set_display(std::make_unique<plat::user::HeadlessDisplay>());
    g_iLang = 1;
    g_UpdateProgress.bStarted = 1;
    WatchedWindow window;
    window.afterTick = [&](WatchedWindow& w, int tick) {
        if (tick == 1) stop(w);
    };
    window.DoModal();
}

std::string StopMessage() {
    return std::string(GetText(11)) + "|" + GetText(10);
}

TEST(MainWindowStop, EveryWayToStopShowsTheMessageAndEndsWithStatus0) {
    const struct {
        const char* name;
        StopGesture stop;
    } ways[] = {
        {"Stop button",
         [](WatchedWindow& w) {
             const POINT p = w.centre(IDC_STOP);
             input::click(w.m_hWnd, p.x, p.y);
         }},
        {"Enter", [](WatchedWindow& w) { input::press(w.m_hWnd, VK_RETURN); }},
        {"Escape", [](WatchedWindow& w) { input::press(w.m_hWnd, VK_ESCAPE); }},
        {"close box", [](WatchedWindow& w) { input::close(w.m_hWnd); }},
    };
    g_iLang = 1;
    for (const auto& way : ways) {
        const ChildEnd end = RunInChild([&] { ShowWindowAndStop(way.stop); });
        EXPECT_EQ(end.status, 0) << way.name;
        EXPECT_EQ(end.messages, StopMessage()) << way.name;
    }
}

// The user takes a while to read the stop message, and the run finishes meanwhile: the
// window's ticks go on under the message, but the scanner is not started for a stopped run.
int ReadSlowlyWhileTheRunFinishes(HWND owner, const char* text, const char* caption, UINT type) {
    g_UpdateProgress.bFinished = 1;
    const DWORD until = GetTickCount() + 400;
    MSG msg;
    while (GetTickCount() < until)
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        else
            Sleep(5);
    return ReportMessageBox(owner, text, caption, type);
}

TEST(MainWindowStop, ARunThatFinishesUnderTheStopMessageStartsNoScanner) {
    const ScratchFolder scratch;
    PlaceStandInScanner(scratch.work());
    g_iLang = 1;
    const ChildEnd end = RunInChild([] {
        ShowWindowAndStop([](WatchedWindow& w) {
            plat::ui::set_message_box_presenter(ReadSlowlyWhileTheRunFinishes);
            input::press(w.m_hWnd, VK_ESCAPE);
        });
    });
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.messages, StopMessage());
    EXPECT_EQ(ScannerArguments(scratch.work(), 300ms), std::nullopt);
}

// A run that is in the middle of a step when the user stops: the stop message waits until the
// run has seen the stop and ended, so nothing is asked for or written once it is up.
std::atomic<bool> g_runEnded{false};

int ReportWhetherTheRunHadEnded(HWND owner, const char*, const char* caption, UINT type) {
    return ReportMessageBox(owner, g_runEnded ? "ended" : "still running", caption, type);
}

TEST(MainWindowStop, TheStopMessageWaitsForTheRunToEnd) {
    g_iLang = 1;
    const ChildEnd end = RunInChild([] {
        std::thread([] {
            while (g_UpdateProgress.bClosing.load() == 0)
                std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(200ms); // the read under way ends, then the run
            g_runEnded = true;
            g_UpdateProgress.bFinished = 1;
        }).detach();
        ShowWindowAndStop([](WatchedWindow& w) {
            plat::ui::set_message_box_presenter(ReportWhetherTheRunHadEnded);
            w.m_bWorkerStarted = true;
            input::press(w.m_hWnd, VK_ESCAPE);
        });
    });
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.messages, std::string(GetText(11)) + "|ended");
}

// A worker keeps replacing a large file while the user stops: the process ends without
// waiting for it, and the file is whole, old or new; a temporary file the stop left behind
// is swept by the next run.
TEST(MainWindowStop, AStopWhileAFileIsWrittenLeavesItWhole) {
    const ScratchFolder scratch;
    g_iLang = 1;
    constexpr int kSize = 16 << 20;
    const ChildEnd end = RunInChild([] {
        std::atomic<bool> written{false};
        std::thread([&] {
            std::vector<char> bytes(kSize);
            for (char fill = 'a';; fill = fill == 'a' ? 'b' : 'a') {
                std::fill(bytes.begin(), bytes.end(), fill);
                WriteWholeFile("big.dat", bytes.data(), kSize);
                written = true;
            }
        }).detach();
        while (!written)
            std::this_thread::yield();
        ShowWindowAndStop([](WatchedWindow& w) { input::press(w.m_hWnd, VK_ESCAPE); });
    });
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.messages, StopMessage());

    const std::string content = tlg::test::ReadFile("big.dat");
    ASSERT_EQ(content.size(), static_cast<std::size_t>(kSize));
    EXPECT_EQ(content.find_first_not_of(content[0]), std::string::npos);
    SweepStaleTempFiles("");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(scratch.work()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"big.dat"});
}

} // namespace
} // namespace tlg::test
