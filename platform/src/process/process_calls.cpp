// GetExitCodeProcess and GetProcessId of win32/process.h.
#include "kernel/kernel_object.h"
#include "process/child_process.h"
#include "win32/process.h"

namespace {

// Null also when the handle's object is not a ChildProcess, so callers treat that as an invalid
// handle.
std::shared_ptr<plat::process::ChildProcess> child_of(HANDLE process) {
    return std::dynamic_pointer_cast<plat::process::ChildProcess>(plat::kernel::object_of(process));
}

} // namespace

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code) {
    const auto child = child_of(process);
    if (!child || !exit_code) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Does not block: it only polls for the end. Statuses stay within 0 to 255, so none can be
    // mistaken for STILL_ACTIVE (259).
    const std::optional<int> status = child->exit_status();
    *exit_code = status ? static_cast<DWORD>(*status) : STILL_ACTIVE;
    return TRUE;
}

DWORD GetProcessId(HANDLE process) {
    const auto child = child_of(process);
    if (!child) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(child->pid());
}
