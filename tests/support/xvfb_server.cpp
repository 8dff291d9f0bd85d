#include "tests/support/xvfb_server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tlg::test {
namespace {

constexpr int kStartWaitMs = 10000;

pid_t Spawn(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

} // namespace

XvfbServer::XvfbServer(int width, int height, int dpi) {
    // Xvfb picks a free display number itself and writes it to the descriptor given, so two
    // tests starting at once never take the same one.
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    // Nothing of the test's own output: a test program that dies (a sanitizer's abort) leaves
    // the server running, and ctest would wait for its output to end as long as it runs.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -noreset: by default the server starts over each time its last client leaves, and a
    // client connecting meanwhile (the updater's window, the tests' xdotool, one after the
    // other) can wait forever for an answer or be refused.
    std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(pipe_fds[1]),
                                     "-screen",   "0",          screen,
                                     "-nolisten", "tcp",        "-noreset"};
    if (dpi > 0) args.insert(args.end(), {"-dpi", std::to_string(dpi)});
    m_pid = Spawn(args, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    std::string number;
    pollfd p{pipe_fds[0], POLLIN, 0};
    char c;
    while (m_pid > 0 && poll(&p, 1, kStartWaitMs) == 1 && read(pipe_fds[0], &c, 1) == 1 &&
           c != '\n')
        number += c;
    close(pipe_fds[0]);
    if (number.empty()) {
        Stop();
        return;
    }
    m_display = ":" + number;
}

XvfbServer::~XvfbServer() {
    Stop();
}

void XvfbServer::Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

bool GrabScreen(const std::string& display, Screenshot& shot, const std::string& window) {
    char path[] = "/tmp/tlg-screen-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    close(fd);
    const pid_t pid = Spawn({"import", "-display", display, "-silent", "-window", window, "-depth",
                             "8", std::string("ppm:") + path},
                            nullptr);
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    bool read = false;
    if (FILE* f = status == 0 ? std::fopen(path, "rb") : nullptr) {
        int max = 0;
        if (std::fscanf(f, "P6 %d %d %d", &shot.width, &shot.height, &max) == 3 && max == 255) {
            std::fgetc(f);
            std::vector<unsigned char> rgb(static_cast<std::size_t>(shot.width) * shot.height * 3);
            read = std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size();
            shot.pixels.resize(rgb.size() / 3);
            for (std::size_t i = 0; i < shot.pixels.size(); ++i)
                shot.pixels[i] = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
        }
        std::fclose(f);
    }
    unlink(path);
    return read;
}

} // namespace tlg::test
