/*
 * Waits on and closes handles through the handle table, turning its answers into Win32 results and
 * last-error codes.
 */
#include "kernel/kernel_object.h"
#include "win32/synch.h"

#include <chrono>
#include <thread>

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    // This reference keeps the object alive during the wait, even if another thread closes the
    // handle.
    const auto object = plat::kernel::object_of(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    switch (object->wait(milliseconds)) {
    case KernelObject::WaitResult::signalled:
        return WAIT_OBJECT_0;
    case KernelObject::WaitResult::timed_out:
        return WAIT_TIMEOUT;
    // An object that cannot be waited on fails just like a handle that is not open.
    case KernelObject::WaitResult::not_waitable:
        break;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

BOOL CloseHandle(HANDLE handle) {
    if (plat::kernel::close_handle(handle)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
