// The switches of the updater's command line, found without regard to case anywhere in it
// (so a longer word that holds one counts too), and the options that start with "-".
#pragma once

#include <string>

// 1 when "/startup" was on the command line: the update then ends without starting the
// scanner. Set once by the start-up sequence; read by the main window at the end of the run.
extern int g_bStartup;

struct CommandSwitches {
    bool bNoCopy = false; // "/nocopy": this is the working copy, which runs the update
    bool bStartup = false;
    bool bProxy = false; // "/proxy" or "--proxy": change the proxy settings, then end
};

// The switches of a command line (the text after the program's name).
CommandSwitches ReadCommandSwitches(const char* commandLine);

// What an option starting with "-" asks for instead of a run.
enum class CommandRequest {
    run,     // none, or only "--proxy"
    help,    // "-h", "--help"
    version, // "-V", "--version"
    refused, // an option the program does not know
};

struct CommandOption {
    CommandRequest request = CommandRequest::run;
    std::string word; // the option that decided it
};

// The first word of the command line (split as a Windows command line is) that starts with
// "-" and is not "--proxy" decides; a command line without one asks for a run.
CommandOption ReadCommandOption(const char* commandLine);
