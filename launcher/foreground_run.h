// Starting the next program of a chain from a terminal, so that the command the user typed
// lasts as long as the work it started.
#pragma once

// Whether this process was started on a terminal: its standard input and error are one.
bool StartedOnATerminal();

// Starts file as RunProgram does and waits for its end however long it takes, passing Ctrl-C
// and the request to end on to it (the program reads the terminal as this one could). Its
// exit status; -1 when it could not be started.
int RunProgramInForeground(const char* file, const char* parameters, const char* directory);
