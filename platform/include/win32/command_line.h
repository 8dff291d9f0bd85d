// The process's command line, as one Windows command line in the code page: the program's
// name and its arguments, each quoted when it holds a blank or is empty.
#pragma once

#include "win32/base.h"

LPSTR GetCommandLineA();
