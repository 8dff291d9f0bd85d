// The one record through which the update worker tells the main window what it is doing.
#pragma once

#include <atomic>

#include "update/shared_text.h"

// Every field has one writing side. The worker writes the two texts, the manifest numbers and
// bFinished; the window writes bStarted and bClosing. Numbers and flags are atomic words;
// readers take a copy of a text before they work with it.
struct UpdateProgress {
    SharedText strStatus;   // the current action, shown unchanged
    SharedText strTransfer; // "received:total" of the current transfer
    std::atomic<int> iManifestSize{0};
    std::atomic<int> iManifestPos{0};
    std::atomic<int> bFinished{0};
    std::atomic<int> bStarted{0};
    std::atomic<int> bClosing{0};
};

// The process-wide record; it lives for the whole process and is never reset.
extern UpdateProgress g_UpdateProgress;
