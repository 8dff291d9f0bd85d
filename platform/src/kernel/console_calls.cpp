// The calls of win32/console.h.
#include "win32/console.h"

#include "kernel/kernel_object.h"
#include "user/display/terminal/terminal_encoding.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct StandardStream : KernelObject {
    explicit StandardStream(int descriptor) : fd(descriptor) {}
    const int fd;
};

// The three streams' handles live as long as the process.
HANDLE stream_handle(int fd) {
    // Built once, on the first request, and in descriptor order 0, 1, 2, because the descriptor is
    // the index.
    static HANDLE const handles[3] = {
        plat::kernel::open_handle(std::make_shared<StandardStream>(STDIN_FILENO)),
        plat::kernel::open_handle(std::make_shared<StandardStream>(STDOUT_FILENO)),
        plat::kernel::open_handle(std::make_shared<StandardStream>(STDERR_FILENO)),
    };
    return handles[fd];
}

// Gives -1 for a handle whose object is not a standard stream, which callers test as a negative
// descriptor.
int descriptor_of(HANDLE handle) {
    const auto stream = std::dynamic_pointer_cast<StandardStream>(plat::kernel::object_of(handle));
    return stream ? stream->fd : -1;
}

} // namespace

HANDLE GetStdHandle(DWORD which) {
    switch (which) {
    case STD_INPUT_HANDLE:
        return stream_handle(STDIN_FILENO);
    case STD_OUTPUT_HANDLE:
        return stream_handle(STDOUT_FILENO);
    case STD_ERROR_HANDLE:
        return stream_handle(STDERR_FILENO);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

DWORD GetFileType(HANDLE handle) {
    const int fd = descriptor_of(handle);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) return FILE_TYPE_UNKNOWN;
    // Asked before the mode tests, which have no case for character devices; one that is no
    // terminal ends up as unknown.
    if (::isatty(fd)) return FILE_TYPE_CHAR;
    if (S_ISREG(info.st_mode)) return FILE_TYPE_DISK;
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

BOOL WriteConsoleA(HANDLE output, const void* text, DWORD count, LPDWORD written, LPVOID) {
    const int fd = descriptor_of(output);
    // A null text is accepted when count is zero; nothing is then written and the call succeeds.
    if (fd < 0 || (!text && count)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Created on the first call that gets this far and reused, so a later change of locale does
    // not alter the conversion.
    static const plat::user::terminal::TerminalEncoding encoding(
        plat::user::terminal::TerminalEncoding::locale_codeset());
    const std::string bytes =
        encoding.from_cp1250(std::string_view(static_cast<const char*>(text), count));
    std::string_view rest = bytes;
    // write may accept only part of the data: if it takes 4 of 10 bytes, the next pass sends the
    // other 6. An interrupted call is simply repeated.
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // Reports the caller's Windows-1250 characters, not the converted bytes, whose number can
    // differ: in UTF-8 one accented letter takes two.
    if (written) *written = count;
    return TRUE;
}
