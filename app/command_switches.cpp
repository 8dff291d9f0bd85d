/*
 * Lowers a copy of the command line so one case-sensitive search per switch matches any casing.
 */
#include "app/command_switches.h"

#include "framework/cstring.h"

int g_bStartup = 0;

CommandSwitches ReadCommandSwitches(const char* commandLine) {
    CString lower = commandLine;
    lower.MakeLower();
    CommandSwitches switches;
    switches.bNoCopy = lower.Find("/nocopy") >= 0;
    switches.bStartup = lower.Find("/startup") >= 0;
    return switches;
}
