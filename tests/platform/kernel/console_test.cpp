// The console facet: control events from signals, events sent to a started program and its
// exit status, and texts written on a standard stream in the locale's encoding.
#include "win32/console.h"
#include "win32/process.h"
#include "win32/shell.h"
#include "win32/synch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::atomic<int> g_seen{-1};
std::atomic<int> g_calls{0};

BOOL WINAPI Decline(DWORD) {
    ++g_calls;
    return FALSE;
}
BOOL WINAPI Take(DWORD event) {
    ++g_calls;
    g_seen = static_cast<int>(event);
    return TRUE;
}

// Waits (bounded) until a handler took an event.
int TakenEvent() {
    for (int step = 0; step < 5000 && g_seen.load() < 0; ++step)
        usleep(1000);
    return g_seen.exchange(-1);
}

TEST(ConsoleControl, SignalsBecomeEventsForTheLastHandlerThatTakesThem) {
    ASSERT_TRUE(SetConsoleCtrlHandler(Take, TRUE));
    ASSERT_TRUE(SetConsoleCtrlHandler(Decline, TRUE)); // asked first, passes it on
    const struct {
        int signal;
        int event;
    } cases[] = {{SIGINT, CTRL_C_EVENT}, {SIGTERM, CTRL_CLOSE_EVENT}};
    for (const auto& c : cases) {
        g_calls = 0;
        ::raise(c.signal);
        EXPECT_EQ(TakenEvent(), c.event) << c.signal;
        EXPECT_EQ(g_calls.load(), 2);
    }
    EXPECT_TRUE(SetConsoleCtrlHandler(Decline, FALSE));
    EXPECT_TRUE(SetConsoleCtrlHandler(Take, FALSE));
    EXPECT_FALSE(SetConsoleCtrlHandler(Take, FALSE)) << "removed already";
}

// With no handler that takes it, the signal ends the process as it would have (in a child
// that installs its handlers itself).
TEST(ConsoleControl, ASignalNoHandlerTakesEndsTheProcess) {
    const pid_t child = ::fork();
    if (child == 0) {
        SetConsoleCtrlHandler(Decline, TRUE);
        ::raise(SIGTERM);
        ::sleep(10);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

// A started program's exit status, also after an event sent to it ended it.
TEST(ConsoleControl, EventsReachAStartedProgramWhoseStatusIsKept) {
    const struct {
        const char* script;
        DWORD event; // sent once it runs; -1: none
        DWORD status;
    } cases[] = {
        {"exit 3", DWORD(-1), 3},
        {"trap 'exit 7' INT; while :; do sleep 0.01; done", CTRL_C_EVENT, 7},
        {"while :; do sleep 0.01; done", CTRL_CLOSE_EVENT, 128 + SIGTERM},
    };
    for (const auto& c : cases) {
        const std::string parameters = std::string("-c \"") + c.script + "\"";
        SHELLEXECUTEINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpFile = "Z:\\bin\\sh";
        info.lpParameters = parameters.c_str();
        ASSERT_TRUE(ShellExecuteExA(&info)) << c.script;
        const DWORD id = GetProcessId(info.hProcess);
        EXPECT_NE(id, 0u);
        if (c.event != DWORD(-1)) {
            DWORD running = 0;
            EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &running));
            EXPECT_EQ(running, STILL_ACTIVE);
            usleep(100000); // the shell sets its trap
            EXPECT_TRUE(GenerateConsoleCtrlEvent(c.event, id));
        }
        EXPECT_EQ(WaitForSingleObject(info.hProcess, 20000), WAIT_OBJECT_0) << c.script;
        DWORD status = 0;
        EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &status));
        EXPECT_EQ(status, c.status) << c.script;
        CloseHandle(info.hProcess);
    }
    EXPECT_FALSE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << "never this process's group";
    DWORD status = 0;
    EXPECT_FALSE(GetExitCodeProcess(nullptr, &status));
}

// Windows-1250 goes out in the locale's encoding, without control characters but the line's
// end; a pipe takes it as a terminal would.
TEST(ConsoleOutput, TextsReachAStreamInTheLocalesEncoding) {
    ::setenv("LC_ALL", "C.UTF-8", 1);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(pipe_ends[1], STDERR_FILENO);
    const std::string text = "Trwa ju\xBF aktualizacja\x1b[2J\r\n";
    DWORD written = 0;
    const BOOL ok = WriteConsoleA(GetStdHandle(STD_ERROR_HANDLE), text.data(),
                                  static_cast<DWORD>(text.size()), &written, nullptr);
    const DWORD type = GetFileType(GetStdHandle(STD_ERROR_HANDLE));
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(pipe_ends[1]);
    char buffer[256] = {};
    const ssize_t n = ::read(pipe_ends[0], buffer, sizeof buffer - 1);
    ::close(pipe_ends[0]);
    EXPECT_TRUE(ok);
    EXPECT_EQ(written, text.size());
    EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), "Trwa ju\xC5\xBC aktualizacja?[2J\n");
    EXPECT_EQ(type, FILE_TYPE_PIPE);
    EXPECT_EQ(GetStdHandle(12345), nullptr);
    ::unsetenv("LC_ALL");
}

} // namespace
