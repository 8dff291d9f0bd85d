// Echo switched off on a terminal while a hidden answer is typed, with signals handled as
// readpassphrase(3) handles them, so that the user's terminal is never left without echo:
// - a signal that ends the process restores the terminal's mode first, then ends it as it
//   would have; one the program handles itself restores the mode, runs that handler, and
//   echo goes off again afterwards;
// - a stop (Ctrl-Z, SIGTTIN, SIGTTOU) restores the mode before the process stops; when it
//   continues in the foreground echo goes off again, what was typed before is dropped, and
//   the question is to be asked again (prompt_again()).
// One at a time in a process: the terminal's conversations take turns.
#pragma once

#include <termios.h>

namespace plat::user::terminal {

class EchoOff {
public:
    // Nothing changes on a terminal whose echo is off already, or that is not one.
    explicit EchoOff(int fd);
    ~EchoOff();
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

    // True once after the process went on from a stop or a handled signal with echo off
    // again: the prompt must show again.
    bool prompt_again();

private:
    bool active_ = false;
};

} // namespace plat::user::terminal
