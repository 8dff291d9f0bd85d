// The objects behind kernel handles (mutexes, processes) and the table of open handles. A
// HANDLE is the object's address; the table tells a live handle from a closed or foreign
// one, and keeps an object alive while a call still works with it.
#pragma once

#include "win32/base.h"

#include <memory>
#include <optional>

struct KernelObject {
    virtual ~KernelObject() = default;

    enum class WaitResult { signalled, timed_out, not_waitable };
    // Waits up to the time-out (INFINITE: for ever) for the object to be signalled.
    virtual WaitResult wait(DWORD milliseconds) {
        (void)milliseconds;
        return WaitResult::not_waitable;
    }
};

namespace plat::kernel {

HANDLE open_handle(std::shared_ptr<KernelObject> object);
// The object of a live handle, or null.
std::shared_ptr<KernelObject> object_of(HANDLE handle);
// Removes the handle from the table; false when it was not live.
bool close_handle(HANDLE handle);

} // namespace plat::kernel
