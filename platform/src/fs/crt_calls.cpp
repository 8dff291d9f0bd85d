// The CRT-style file calls of win32/crt.h. This file sees our getcwd(char*, int) and not the C
// library's getcwd(char*, size_t): the current directory comes from plat::fs.
#include "win32/crt.h"

#include "fs/file_system.h"
#include "fs/path_view.h"
#include "fs/surface.h"

#include <cerrno>
#include <climits>
#include <cstring>

using namespace plat::fs;

namespace {

// Lets a call record its error and return the CRT's -1 in one statement.
int failed(int errno_value) {
    report(errno_value);
    return -1;
}

Access access_of(int flags) {
    // Flags that match neither case, plain reading among them, open the file for reading.
    switch (flags & (_O_WRONLY | _O_RDWR)) {
    case _O_WRONLY:
        return Access::write;
    case _O_RDWR:
        return Access::read_write;
    default:
        return Access::read;
    }
}

} // namespace

int _open(const char* name, int flags, int permission) {
    const auto path = surface_path(name);
    if (!path) return -1;
    OpenRequest request;
    request.access = access_of(flags);
    request.create = flags & _O_CREAT;
    request.truncate = flags & _O_TRUNC;
    request.exclusive = flags & _O_EXCL;
    request.append = flags & _O_APPEND;
    request.writable_when_created = permission & _S_IWRITE;
    // The permission bits matter only when open_file creates the file. With _S_IWRITE and
    // _S_IPRIVATE both set, it starts from 0666 and masks that to 0600, before the umask.
    request.owner_only = permission & _S_IPRIVATE;
    const auto fd = open_file(*path, request);
    return report(fd.error) ? fd.value : -1;
}

int _read(int fd, void* buffer, unsigned int count) {
    // The result is an int, so a larger count could not be returned as a positive number.
    if (!buffer || count > INT_MAX) return failed(EINVAL);
    const auto read = read_file(fd, buffer, count);
    // An error after some bytes still returns their number: 4096 bytes and then a failure gives
    // 4096, and only a failure with nothing read gives -1. The end of the file gives 0.
    return report(read.error) || read.value > 0 ? static_cast<int>(read.value) : -1;
}

int _write(int fd, const void* buffer, unsigned int count) {
    if (!buffer || count > INT_MAX) return failed(EINVAL);
    const auto written = write_file(fd, buffer, count);
    // As in _read, a partial result wins over the error: if the disk fills after 100 of 300 bytes,
    // this returns 100, so callers must compare the result with count.
    return report(written.error) || written.value > 0 ? static_cast<int>(written.value) : -1;
}

long _filelength(int fd) {
    const auto length = file_length(fd);
    return report(length.error) ? static_cast<long>(length.value) : -1L;
}

int _fidentity(int fd, _file_identity* identity) {
    const auto read = file_identity(fd);
    // On failure *identity keeps its old contents.
    if (!report(read.error)) return -1;
    *identity = {read.value.size, read.value.modified, read.value.device, read.value.number};
    return 0;
}

int _commit(int fd) {
    return report(flush_file(fd)) ? 0 : -1;
}

int _close(int fd) {
    return report(close_file(fd)) ? 0 : -1;
}

int _chmod(const char* name, int permission) {
    const auto path = surface_path(name);
    if (!path) return -1;
    // Only _S_IWRITE is looked at; without it the file becomes read-only.
    return report(set_read_only(*path, !(permission & _S_IWRITE))) ? 0 : -1;
}

char* getcwd(char* buffer, int size) {
    if (!buffer || size <= 0) {
        failed(EINVAL);
        return nullptr;
    }
    const auto cwd = current_directory();
    if (!cwd) {
        failed(ENOENT);
        return nullptr;
    }
    const std::string windows = windows_path(*cwd);
    // An equal size is too small as well, because of the terminating null: "Z:\tmp" has 6
    // characters and needs a size of 7.
    if (windows.size() >= static_cast<std::size_t>(size)) {
        failed(ERANGE);
        // Comes after failed() so that this code is the one left for GetLastError.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nullptr;
    }
    std::memcpy(buffer, windows.c_str(), windows.size() + 1);
    // The success path never goes through report(), so the last error is cleared here.
    SetLastError(ERROR_SUCCESS);
    return buffer;
}

int _chdir(const char* path) {
    const auto native = surface_path(path);
    return native && report(change_directory(*native)) ? 0 : -1;
}

int _mkdir(const char* path) {
    const auto native = surface_path(path);
    return native && report(make_folder(*native)) ? 0 : -1;
}

int _rmdir(const char* path) {
    const auto native = surface_path(path);
    // remove_folder uses rmdir, which takes only an empty folder.
    return native && report(remove_folder(*native)) ? 0 : -1;
}
