#include "user/display/terminal/echo_off.h"

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace plat::user::terminal {

namespace {

// Every signal whose default is to end the process, and the stops.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,   SIGTRAP,   SIGABRT,
                                  SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV,  SIGUSR2,   SIGPIPE,
                                  SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ,  SIGVTALRM, SIGPROF,
                                  SIGIO,   SIGPWR,  SIGSYS,  SIGSTKFLT};
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// What the handler works with; set before it is installed, left alone while it is.
int g_fd = -1;
termios g_saved;  // the mode before
termios g_hidden; // the mode while the answer is typed
volatile sig_atomic_t g_echo_off = 0;
volatile sig_atomic_t g_prompt_again = 0;
struct sigaction g_previous[NSIG];
struct sigaction g_ours;

bool is_stop(int signal) {
    return signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU;
}

template <typename Each> void for_each_signal(Each each) {
    for (int signal : kEndingSignals)
        each(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        each(signal);
    for (int signal : kStopSignals)
        each(signal);
}

void run_previous(int signal, siginfo_t* info, void* context) {
    const struct sigaction& previous = g_previous[signal];
    if (previous.sa_flags & SA_SIGINFO)
        previous.sa_sigaction(signal, info, context);
    else
        previous.sa_handler(signal);
}

// Takes the signal's default course (ending or stopping the process) right here.
void take_default(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    raise(signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    // Back only from a stop: this handler takes the signal again.
    sigaction(signal, &g_ours, nullptr);
}

void on_signal(int signal, siginfo_t* info, void* context) {
    const int saved_errno = errno;
    const bool was_off = g_echo_off;
    if (was_off) {
        tcsetattr(g_fd, TCSANOW, &g_saved);
        g_echo_off = 0;
    }
    if (g_previous[signal].sa_handler == SIG_DFL)
        take_default(signal);
    else
        run_previous(signal, info, context);
    // Still here: after a stop, or a signal the program handles and lives on from.
    if (was_off && (!is_stop(signal) || tcgetpgrp(g_fd) == getpgrp())) {
        // What was typed before the stop is dropped with the question asked again.
        if (tcsetattr(g_fd, is_stop(signal) ? TCSAFLUSH : TCSANOW, &g_hidden) == 0) g_echo_off = 1;
        g_prompt_again = 1;
    }
    errno = saved_errno;
}

} // namespace

EchoOff::EchoOff(int fd) {
    termios mode;
    if (tcgetattr(fd, &mode) != 0 || !(mode.c_lflag & ECHO)) return;
    g_fd = fd;
    g_saved = mode;
    g_hidden = mode;
    g_hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    g_hidden.c_lflag |= ECHONL; // the line's end still shows
    g_prompt_again = 0;
    g_ours = {};
    g_ours.sa_sigaction = on_signal;
    g_ours.sa_flags = SA_SIGINFO;
    sigemptyset(&g_ours.sa_mask);
    for_each_signal([](int signal) {
        sigaction(signal, nullptr, &g_previous[signal]);
        if (g_previous[signal].sa_handler != SIG_IGN) sigaction(signal, &g_ours, nullptr);
    });
    // Echo goes off once the handlers are in, so that no signal finds it off unguarded.
    g_echo_off = 1;
    active_ = tcsetattr(fd, TCSANOW, &g_hidden) == 0;
    if (!active_) g_echo_off = 0;
}

EchoOff::~EchoOff() {
    if (!active_) return;
    for_each_signal([](int signal) {
        if (g_previous[signal].sa_handler != SIG_IGN)
            sigaction(signal, &g_previous[signal], nullptr);
    });
    if (g_echo_off) tcsetattr(g_fd, TCSANOW, &g_saved);
    g_echo_off = 0;
    g_fd = -1;
}

bool EchoOff::prompt_again() {
    if (!g_prompt_again) return false;
    g_prompt_again = 0;
    return true;
}

} // namespace plat::user::terminal
