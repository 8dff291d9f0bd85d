// The one record through which the update worker tells the main window what it is doing.
#pragma once

#include <atomic>

#include "update/shared_text.h"

// Every field has one writing side. The worker writes the two texts, the manifest numbers,
// bErrorShown, bUnverified, bServerPaused and bFinished; the window writes bStarted, bClosing,
// bAttended and bAtStartup. Numbers and
// flags are atomic words; readers take a copy of a text before they work with it.
struct UpdateProgress {
    SharedText strStatus;   // the current action, shown unchanged
    SharedText strTransfer; // "received:total" of the current transfer
    std::atomic<int> iManifestSize{0};
    std::atomic<int> iManifestPos{0};
    std::atomic<int> bFinished{0};
    // 1 once the run has shown an error message (no connection, no manifest, a file that failed
    // every try, files that could not be written). Set before bFinished; the program turns it
    // into its exit status, so a script can tell a failed update from a good one.
    std::atomic<int> bErrorShown{0};
    // 1 when an updater with pinned release keys ended its run without a release it could
    // verify as current (no manifest, a refused or expired signature); the program's exit
    // status then says so apart from other errors. Set before bFinished.
    std::atomic<int> bUnverified{0};
    // 1 when the run ended at once, without a request, because a server asked for a pause
    // that is not over and nobody started this run by hand. Set before bFinished.
    std::atomic<int> bServerPaused{0};
    std::atomic<int> bStarted{0};
    std::atomic<int> bClosing{0};
    // 1 when someone started this run by hand, in a window or on a terminal (not at login, not
    // from a timer): it asks the server even during a pause the server asked for. Set before
    // the worker starts.
    std::atomic<int> bAttended{0};
    // 1 when the run is part of the system's start-up ("/startup"): it waits for the network
    // before its first request. Set before the worker starts.
    std::atomic<int> bAtStartup{0};
};

// The process-wide record; it lives for the whole process and is never reset.
extern UpdateProgress g_UpdateProgress;
