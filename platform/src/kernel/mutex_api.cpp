#include "kernel/named_mutex.h"
#include "win32/synch.h"

namespace {

DWORD error_code(plat::kernel::MutexError error) {
    switch (error) {
    case plat::kernel::MutexError::none:
        return ERROR_SUCCESS;
    case plat::kernel::MutexError::not_found:
        return ERROR_FILE_NOT_FOUND;
    case plat::kernel::MutexError::access_denied:
        return ERROR_ACCESS_DENIED;
    case plat::kernel::MutexError::io_failed:
        break;
    }
    return ERROR_INVALID_HANDLE;
}

HANDLE finish(plat::Outcome<plat::kernel::MutexClaim, plat::kernel::MutexError> claimed) {
    if (!claimed.ok()) {
        SetLastError(error_code(claimed.error));
        return nullptr;
    }
    SetLastError(claimed.value.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return plat::kernel::open_handle(std::move(claimed.value.mutex));
}

} // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR name) {
    // An unnamed mutex cannot be seen by anyone else: it is always new.
    if (!name || !*name) return finish({{std::make_shared<plat::kernel::NamedMutex>(-1), false}});
    return finish(plat::kernel::create_named_mutex(name));
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return finish(plat::kernel::open_named_mutex(name));
}
