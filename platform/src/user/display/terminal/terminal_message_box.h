// A message box on a terminal: its caption and text, then a prompt for one of its buttons by
// its first letter ("[Y/n]", the default in capitals; Enter alone for a box with one button).
// Enter takes the default button, and so does the end of input.
#pragma once

#include "user/display/terminal/terminal.h"

namespace plat::user::terminal {

int ask_message_box(Terminal& terminal, const char* text, const char* caption, UINT type);

} // namespace plat::user::terminal
