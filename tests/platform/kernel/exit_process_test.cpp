#include "win32/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

int g_output = -1;

void WriteExitHandlerMark() {
    (void)!::write(g_output, "[exit handler]", 14);
}

// A child with a busy second thread, an exit handler and text still in the C library's
// buffer ends through ExitProcess: the status is the one given, the buffered text arrives,
// the exit handler never runs and the other thread does not hold the end up.
TEST(ExitProcess, EndsAtOnceWithTheStatusAndTheBufferedOutput) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_ends[0]);
        g_output = pipe_ends[1];
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        std::atexit(WriteExitHandlerMark);
        std::thread([] {
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }).detach();
        std::fputs("buffered, no line end", stdout);
        ExitProcess(7);
    }
    ::close(pipe_ends[1]);
    std::string output;
    char piece[256];
    for (ssize_t n; (n = ::read(pipe_ends[0], piece, sizeof piece)) > 0;)
        output.append(piece, static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(output, "buffered, no line end");
}

} // namespace
