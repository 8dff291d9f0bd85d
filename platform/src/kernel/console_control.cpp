// SetConsoleCtrlHandler and GenerateConsoleCtrlEvent of win32/console.h. A signal handler may
// do almost nothing, so it only writes the signal's number into a pipe; a thread of the layer
// reads it and runs the handlers, as Windows runs them on a thread of its own.
#include "win32/console.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::array<int, 2> kSignals = {SIGINT, SIGTERM};

std::mutex g_lock;
std::vector<PHANDLER_ROUTINE>& handlers() {
    static auto* list = new std::vector<PHANDLER_ROUTINE>();
    return *list;
}
int g_pipe[2] = {-1, -1};

DWORD event_of(int signal) {
    return signal == SIGINT ? CTRL_C_EVENT : CTRL_CLOSE_EVENT;
}

void note_signal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    (void)!::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// Runs the handlers of one event; without one that takes it, the signal ends the process.
void dispatch(int signal) {
    std::vector<PHANDLER_ROUTINE> current;
    {
        std::lock_guard guard(g_lock);
        current = handlers();
    }
    for (auto handler = current.rbegin(); handler != current.rend(); ++handler)
        if ((*handler)(event_of(signal))) return;
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void read_events() {
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(g_pipe[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        dispatch(byte);
    }
}

// Once per process: the pipe, the signals' handlers and the thread that reads them.
bool start_listening() {
    if (g_pipe[0] >= 0) return true;
    if (::pipe2(g_pipe, O_CLOEXEC) != 0) return false;
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    std::thread(read_events).detach();
    return true;
}

} // namespace

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
    if (!handler) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(g_lock);
    std::vector<PHANDLER_ROUTINE>& list = handlers();
    if (!add) {
        const auto found = std::find(list.rbegin(), list.rend(), handler);
        if (found == list.rend()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        list.erase(std::next(found).base());
        return TRUE;
    }
    if (!start_listening()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    list.push_back(handler);
    return TRUE;
}

BOOL GenerateConsoleCtrlEvent(DWORD event, DWORD process_id) {
    const int signal = event == CTRL_C_EVENT ? SIGINT : (event == CTRL_CLOSE_EVENT ? SIGTERM : 0);
    if (!signal || process_id == 0 || process_id > 0x7FFFFFFF ||
        ::kill(static_cast<pid_t>(process_id), signal) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
