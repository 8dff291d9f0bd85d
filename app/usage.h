// The usage text the manual's SYNOPSIS and OPTIONS give, printed for "--help" and "--version"
// and with a refused option.
#pragma once

#include "app/command_switches.h"
#include "app/exit_status.h"

// The usage (after the version line for "--version") on standard output, status 0; for a
// refused option the option and the usage on standard error, status 2. Nothing else happens.
int AnswerCommandOption(const CommandOption& option);

// The usage text itself.
const char* UsageText();
