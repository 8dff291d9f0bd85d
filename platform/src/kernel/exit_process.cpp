/*
 * Flushes the C output streams, then ends the process without running atexit handlers or static
 * destructors.
 */
#include "win32/process.h"

#include <cstdio>
#include <unistd.h>

void ExitProcess(UINT exit_code) {
    std::fflush(nullptr);
    ::_exit(static_cast<int>(exit_code));
}
