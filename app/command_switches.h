// The two switches of the updater's command line, found without regard to case anywhere in
// it (so a longer word that holds one counts too).
#pragma once

// 1 when "/startup" was on the command line: the update then ends without starting the
// scanner. Set once by the start-up sequence; read by the main window at the end of the run.
extern int g_bStartup;

struct CommandSwitches {
    bool bNoCopy = false; // "/nocopy": this is the working copy, which runs the update
    bool bStartup = false;
};

// The switches of a command line (the text after the program's name).
CommandSwitches ReadCommandSwitches(const char* commandLine);
