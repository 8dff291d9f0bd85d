// What the program's exit status tells a script or a service manager about its run.
#pragma once

constexpr int kExitSuccess = 0;          // updated, up to date, stopped, or nothing to do
constexpr int kExitError = 1;            // the run showed an error
constexpr int kExitCommandLineError = 2; // an option the program does not know
constexpr int kExitUnverified = 3;       // pinned keys, and no release verified as current
// A run nobody started by hand ended at once: the update server asked for a pause that is
// not over.
constexpr int kExitServerPause = 4;
