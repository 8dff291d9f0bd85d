// The running process itself.
#pragma once

#include "win32/base.h"

// Ends the process at once with that exit status, whatever its other threads are doing:
// no destructor of a static object and no exit handler runs. What the C library still holds
// in its output buffers is written out first. Locks the process holds (named mutexes) go
// with it.
[[noreturn]] void ExitProcess(UINT exit_code);
