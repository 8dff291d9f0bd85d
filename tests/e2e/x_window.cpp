/*
 * Drives windows on an X display mostly through command-line clients, each call starting one
 * process and collecting its stdout. RunXClient does that work for xdotool, xprop and xclip, and
 * treats a client that can't start like one that fails. WaitForWindow polls with it until a window
 * has a usable size; the decimal id it finds is what the other functions take. RequestClose alone
 * opens its own Xlib connection.
 */
#include "tests/e2e/x_window.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tlg::test {
namespace {

// Runs an X client (xdotool, xprop, xclip) with DISPLAY set; its stdout, or nothing when it
// failed.
std::optional<std::string> RunXClient(const char* program, const std::string& display,
                                      const std::vector<std::string>& arguments) {
    std::vector<std::string> environment{"DISPLAY=" + display};
    // The inherited DISPLAY is left out, so the client finds just the one set above.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) environment.push_back(*e);
    std::vector<char*> envp, argv{const_cast<char*>(program)};
    // The pointers lead into the strings of environment, which must therefore be complete by now
    // and stay unchanged until the spawn.
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int out[2];
    // Close-on-exec keeps both pipe ends out of the client; the copy that adddup2 makes as its
    // stdout doesn't inherit the flag.
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const bool started =
        posix_spawnp(&pid, program, &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before the reading starts, or read would never see the end
    // of the output.
    close(out[1]);
    std::string output;
    char chunk[4096];
    // Reading comes before waitpid, because a client that fills the pipe blocks until someone
    // empties it and would never exit.
    for (ssize_t n; started && (n = read(out[0], chunk, sizeof chunk)) > 0;)
        output.append(chunk, static_cast<std::size_t>(n));
    close(out[0]);
    // Stays -1 when nothing was started, which the check below takes for a failure.
    int status = -1;
    if (started) waitpid(pid, &status, 0);
    if (status != 0) return std::nullopt;
    return output;
}

std::optional<std::string> RunXdotool(const std::string& display,
                                      const std::vector<std::string>& arguments) {
    return RunXClient("xdotool", display, arguments);
}

// Anchors and escapes the text so that a search matches it literally and as a whole: "Update (1)"
// becomes "^Update \(1\)$".
std::string RegexOf(const std::string& text) {
    std::string escaped = "^";
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) escaped += '\\';
        escaped += c;
    }
    return escaped + "$";
}

} // namespace

bool Xdotool(const std::string& display, const std::vector<std::string>& arguments) {
    return RunXdotool(display, arguments).has_value();
}

std::string FocusedWindow(const std::string& display) {
    std::string id;
    if (const auto focus = RunXdotool(display, {"getwindowfocus"}))
        std::istringstream(*focus) >> id;
    return id;
}

XWindow WaitForWindow(const std::string& display, const std::string& title, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The time is checked between rounds only, so a call may overrun by one round; a timeout of 0
    // returns an empty window without looking.
    while (std::chrono::steady_clock::now() < deadline) {
        const auto ids = RunXdotool(display, {"search", "--onlyvisible", "--name", RegexOf(title)});
        XWindow window;
        // Takes the first id when several windows match.
        if (ids) std::istringstream(*ids) >> window.id;
        // The window can vanish between the two commands; the geometry query then fails and the
        // next round searches afresh.
        const auto place = window.id.empty()
                               ? std::nullopt
                               : RunXdotool(display, {"getwindowgeometry", "--shell", window.id});
        if (place) {
            std::istringstream lines(*place);
            for (std::string line; std::getline(lines, line);) {
                // A line such as "WIDTH=640" splits at 5 into the name "WIDTH" and the value 640;
                // other names are ignored.
                const std::size_t equals = line.find('=');
                if (equals == std::string::npos) continue;
                const std::string name = line.substr(0, equals);
                const int value = std::atoi(line.c_str() + equals + 1);
                if (name == "X") window.x = value;
                if (name == "Y") window.y = value;
                if (name == "WIDTH") window.width = value;
                if (name == "HEIGHT") window.height = value;
            }
            if (window.width > 0) return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

std::string XProperty(const std::string& display, const std::string& windowId,
                      const std::string& property) {
    return RunXClient("xprop", display, {"-id", windowId, property}).value_or("");
}

std::string XRootProperty(const std::string& display, const std::string& property) {
    return RunXClient("xprop", display, {"-root", property}).value_or("");
}

std::string Xclip(const std::string& display, const std::vector<std::string>& arguments) {
    return RunXClient("xclip", display, arguments).value_or("");
}

std::string HexId(const std::string& windowId) {
    std::ostringstream hex;
    // "2097156" gives "0x200004"; text without a leading number gives "0x0".
    hex << "0x" << std::hex << std::strtoul(windowId.c_str(), nullptr, 10);
    return hex.str();
}

// The window must still exist: Xlib's default error handler ends the program on a bad window id.
bool RequestClose(const std::string& display, const std::string& windowId) {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return false;
    const Window window = std::strtoul(windowId.c_str(), nullptr, 10);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    // Format 32 means the data is read as the longs of data.l, the protocol's atom first and the
    // time second.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. A nonzero
    // result doesn't tell whether the window acted on it.
    const bool sent = XSendEvent(connection, window, False, NoEventMask, &event) != 0;
    // XSendEvent only queues the request; closing the connection flushes it to the server.
    XCloseDisplay(connection);
    return sent;
}

} // namespace tlg::test
