/*
 * Gives the Win32 and CRT calls their shared way of failing: an errno value becomes a last-error
 * code, and a Windows name becomes a Linux path or an error set on the spot. The name is converted
 * before an operation runs, and report takes the errno value that the operation left.
 */
#include "fs/surface.h"

#include "fs/path_view.h"
#include "win32/files.h"

#include <cerrno>

namespace plat::fs {

DWORD win32_error(int errno_value) {
    switch (errno_value) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

bool report(int errno_value) {
    SetLastError(win32_error(errno_value));
    if (errno_value != 0) errno = errno_value;
    return errno_value == 0;
}

std::optional<std::string> surface_path(const char* name) {
    auto path = name ? linux_path(name) : std::nullopt;
    if (!path) {
        errno = ENOENT;
        // Set directly, because report(ENOENT) would give ERROR_FILE_NOT_FOUND instead.
        SetLastError(ERROR_PATH_NOT_FOUND);
    }
    return path;
}

} // namespace plat::fs
