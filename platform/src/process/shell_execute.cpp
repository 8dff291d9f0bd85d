/*
 * Starts a program on behalf of a Win32 caller, translating the request into a StartRequest and
 * errno values back into Win32 codes. The verb, program file and directory are checked in that
 * order before anything is started, and the first failure ends the call. Failures past the
 * structure check go through one helper, which fills in both the structure and the last error.
 */
#include "fs/path_view.h"
#include "kernel/kernel_object.h"
#include "process/child_process.h"
#include "process/command_line.h"
#include "text/cp1250.h"
#include "win32/shell.h"

#include <cerrno>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One failure in the two forms a caller may look at: the last error and the code stored in
// hInstApp.
struct Failure {
    DWORD error;
    INT_PTR shell_code;
};

// Serves both the file checks and the spawn itself; an errno value not listed is reported as lack
// of memory.
Failure failure_from_errno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return {ERROR_FILE_NOT_FOUND, SE_ERR_FNF};
    case EACCES:
    case EPERM:
        return {ERROR_ACCESS_DENIED, SE_ERR_ACCESSDENIED};
    case ENOEXEC:
        return {ERROR_BAD_EXE_FORMAT, SE_ERR_BADFORMAT};
    default:
        return {ERROR_NOT_ENOUGH_MEMORY, SE_ERR_OOM};
    }
}

BOOL fail(SHELLEXECUTEINFOA& info, Failure failure) {
    info.hInstApp = reinterpret_cast<HINSTANCE>(failure.shell_code);
    info.hProcess = nullptr;
    SetLastError(failure.error);
    return FALSE;
}

bool ends_with_exe(const std::string& path) {
    return path.size() >= 4 && ::strcasecmp(path.c_str() + path.size() - 4, ".exe") == 0;
}

// The Linux path of the file to run, absolute, because the child changes its directory
// before the file is looked up.
std::optional<std::string> program_path(LPCSTR file) {
    if (!file || !*file) return std::nullopt;
    auto path = plat::fs::linux_path(file);
    if (!path || path->front() == '/') return path;
    const auto here = plat::fs::current_directory();
    if (!here) return std::nullopt;
    return *here + "/" + *path;
}

// A ".exe" file is a program: one copied or downloaded without its execute bit gets its
// owner's. Other files run only when they are executable already.
std::optional<Failure> make_runnable(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return failure_from_errno(errno);
    if (!S_ISREG(info.st_mode)) return Failure{ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC};
    if (ends_with_exe(path)) {
        // Masking with 07777 drops the file type bits and keeps the permissions: 0644 becomes
        // 0744.
        if (!(info.st_mode & S_IXUSR) &&
            ::chmod(path.c_str(), (info.st_mode & 07777) | S_IXUSR) != 0)
            return failure_from_errno(errno);
        return std::nullopt;
    }
    if (::access(path.c_str(), X_OK) != 0) return Failure{ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC};
    return std::nullopt;
}

} // namespace

BOOL ShellExecuteExA(LPSHELLEXECUTEINFOA info) {
    // The size is checked before any field is written, so a structure of another layout stays
    // untouched.
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hProcess = nullptr;
    if (info->lpVerb && *info->lpVerb && ::strcasecmp(info->lpVerb, "open") != 0)
        return fail(*info, {ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC});

    plat::process::StartRequest request;
    const auto program = program_path(info->lpFile);
    if (!program) return fail(*info, {ERROR_FILE_NOT_FOUND, SE_ERR_FNF});
    request.program = *program;
    if (const auto failure = make_runnable(request.program)) return fail(*info, *failure);

    // With a null or empty directory the child inherits this process's current one.
    if (info->lpDirectory && *info->lpDirectory) {
        const auto directory = plat::fs::linux_path(info->lpDirectory);
        struct stat folder {};
        if (!directory || ::stat(directory->c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
            return fail(*info, {ERROR_DIRECTORY, SE_ERR_PNF});
        request.working_directory = *directory;
    }
    // Splitting before the conversion is sound: blank, tab, quote and backslash are the same
    // single bytes in CP1250 and ASCII.
    for (const std::string& argument :
         plat::process::split_command_line(info->lpParameters ? info->lpParameters : ""))
        request.arguments.push_back(plat::text::utf8_from_cp1250(argument));

    plat::Outcome<std::shared_ptr<plat::process::ChildProcess>> started =
        plat::process::start_program(request);
    if (!started.ok()) return fail(*info, failure_from_errno(started.error));
    // By the Windows convention a value above 32 means success.
    info->hInstApp = reinterpret_cast<HINSTANCE>(INT_PTR{42});
    // Without this flag hProcess stays null and the ChildProcess is released on return, which does
    // not stop the program.
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
        info->hProcess = plat::kernel::open_handle(std::move(started.value));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
