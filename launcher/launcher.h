// Starting another program the way a double click does, optionally waiting for it.
#pragma once

// How long RunProgram waits, in milliseconds: the process-wide bound, about one minute
// (60,000). Tests shorten it before they start anything.
extern int g_iRunProgramWaitLimitMs;

// Starts file with the shell's "open" verb, with parameters (may be empty) in directory ("."
// or empty: the current one). With wait non-zero, waits in steps of 100 ms until the program
// has ended or the wait bound has passed, dispatching the calling thread's window messages
// between the steps. The result is the start's success flag; whether the program ended in
// time is not reported.
int RunProgram(const char* file, const char* parameters, const char* directory, int wait);
