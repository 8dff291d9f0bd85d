#include "fs/file_system.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::fs {
namespace {

// Modes of new files and folders before the umask.
constexpr mode_t usual_file = 0666;
constexpr mode_t usual_read_only_file = 0444;
constexpr mode_t usual_folder = 0777;
constexpr mode_t any_write = S_IWUSR | S_IWGRP | S_IWOTH;

// Opens never wait: a pipe or a device opens at once here, and is then refused.
int open_flags(const OpenRequest& request) {
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    switch (request.access) {
    case Access::read:
        flags |= O_RDONLY;
        break;
    case Access::write:
        flags |= O_WRONLY;
        break;
    case Access::read_write:
        flags |= O_RDWR;
        break;
    }
    if (request.append) flags |= O_APPEND;
    return flags;
}

// The folder part of a path, for syncing it after a rename.
std::string parent_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int sync_folder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// Opens what is there. A pipe without a reader, or a device without its hardware, fails with
// ENXIO when opened not to wait: it is no regular file and is refused as one.
int open_existing(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0 && errno == ENXIO) errno = EACCES;
    return fd;
}

// Changes the permissions of the name itself, never through a symbolic link.
int change_mode(const std::string& path, mode_t mode) {
    return ::fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

// A descriptor of the folder that holds the last segment of path, and that segment. The
// folders of a relative path are entered one by one without following a link; an absolute
// path's folder is opened as it stands.
struct FolderAndName {
    int folder = -1;
    std::string name;
};

FolderAndName open_folder_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    FolderAndName out{-1, slash == std::string::npos ? path : path.substr(slash + 1)};
    if (!path.empty() && path[0] == '/') {
        out.folder = ::open(parent_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return out;
    }
    out.folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t start = 0;
    while (out.folder >= 0 && slash != std::string::npos && start < slash) {
        const auto end = path.find('/', start);
        const std::string segment = path.substr(start, end - start);
        start = end + 1;
        if (segment.empty()) continue;
        const int next =
            ::openat(out.folder, segment.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(out.folder);
        out.folder = next;
        errno = error;
    }
    return out;
}

} // namespace

Outcome<int> open_file(const std::string& path, const OpenRequest& request) {
    const int flags = open_flags(request);
    mode_t mode = request.writable_when_created ? usual_file : usual_read_only_file;
    if (request.owner_only) mode &= S_IRWXU;
    int fd = -1;
    bool created = false;
    if (request.create) {
        // Try to create first, so that we know whether the file is ours; when another process
        // removes an existing file in between, try again.
        for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
            fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
            if (fd >= 0) {
                created = true;
            } else if (errno != EEXIST || request.exclusive) {
                return {-1, errno};
            } else {
                fd = open_existing(path, flags);
                if (fd < 0 && errno != ENOENT) return {-1, errno};
            }
        }
        if (fd < 0) return {-1, ENOENT};
    } else {
        fd = open_existing(path, flags);
        if (fd < 0) return {-1, errno};
    }

    struct stat st {};
    int error = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (!error && !S_ISREG(st.st_mode)) error = EACCES;
    if (!error && !created && request.access != Access::read && !(st.st_mode & S_IWUSR))
        error = EACCES;
    // O_NONBLOCK stays: it has no effect on a regular file, the only kind let through, and
    // clearing it would cost two system calls for every file a run checks.
    if (!error && request.truncate && !created && ::ftruncate(fd, 0) != 0) error = errno;
    if (error) {
        ::close(fd);
        return {-1, error};
    }
    return {fd, 0};
}

Outcome<std::size_t> read_file(int fd, void* buffer, std::size_t count) {
    auto* at = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, at + done, count - done);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return {done, errno};
        }
        done += static_cast<std::size_t>(n);
    }
    return {done, 0};
}

Outcome<std::size_t> write_file(int fd, const void* buffer, std::size_t count) {
    const auto* at = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, at + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return {done, errno};
        }
        if (n == 0) return {done, ENOSPC};
        done += static_cast<std::size_t>(n);
    }
    return {done, 0};
}

Outcome<std::int64_t> file_length(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {-1, errno};
    return {static_cast<std::int64_t>(st.st_size), 0};
}

Outcome<FileIdentity> file_identity(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {{}, errno};
    const std::int64_t modified =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return {{static_cast<std::int64_t>(st.st_size), modified, static_cast<std::uint64_t>(st.st_dev),
             static_cast<std::uint64_t>(st.st_ino)},
            0};
}

int flush_file(int fd) {
    return ::fsync(fd) == 0 ? 0 : errno;
}

int close_file(int fd) {
    // Linux releases the descriptor even when close reports an error; never close it twice.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

Outcome<Attributes> attributes(const std::string& path) {
    struct stat own {};
    if (::lstat(path.c_str(), &own) != 0) return {{}, errno};
    if (!S_ISLNK(own.st_mode)) return {{S_ISDIR(own.st_mode), !(own.st_mode & S_IWUSR)}, 0};
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) return {{}, errno};
    return {{S_ISDIR(target.st_mode), false}, 0};
}

int set_read_only(const std::string& path, bool read_only) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno;
    if (S_ISLNK(st.st_mode)) return EPERM;
    const mode_t permissions = st.st_mode & 07777;
    return change_mode(path, read_only ? permissions & ~any_write : permissions | S_IWUSR);
}

int make_folder(const std::string& path) {
    return ::mkdir(path.c_str(), usual_folder) == 0 ? 0 : errno;
}

int remove_folder(const std::string& path) {
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

int change_directory(const std::string& path) {
    return ::chdir(path.c_str()) == 0 ? 0 : errno;
}

int remove_file(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return EACCES;
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int remove_own_file(const std::string& path) {
    const FolderAndName place = open_folder_of(path);
    if (place.folder < 0) return errno;
    struct stat st {};
    int error =
        ::fstatat(place.folder, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    if (!error && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || !(st.st_mode & S_IWUSR)))
        error = EACCES;
    if (!error && ::unlinkat(place.folder, place.name.c_str(), 0) != 0) error = errno;
    ::close(place.folder);
    return error;
}

int move_file(const std::string& from, const std::string& to, bool replace, bool write_through) {
    if (replace) {
        struct stat st {};
        if (::lstat(to.c_str(), &st) == 0 &&
            (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))))
            return EACCES;
        if (::rename(from.c_str(), to.c_str()) != 0) return errno;
    } else if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        return errno;
    }
    if (!write_through) return 0;
    const std::string to_folder = parent_of(to);
    const std::string from_folder = parent_of(from);
    int error = sync_folder(to_folder);
    if (!error && from_folder != to_folder) error = sync_folder(from_folder);
    return error;
}

int replace_file(const std::string& replaced, const std::string& replacement) {
    struct stat st {};
    if (::lstat(replaced.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EACCES;
    if (!S_ISLNK(st.st_mode)) {
        if (!(st.st_mode & S_IWUSR)) return EACCES;
        if (const int error = change_mode(replacement, st.st_mode & 0777)) return error;
    }
    return ::rename(replacement.c_str(), replaced.c_str()) == 0 ? 0 : errno;
}

namespace {

// The kernel's link to the program's file. Once that file is replaced (the updater rewrites its
// own working copy, and a second start may rewrite it while the first runs), the link reads
// "PATH (deleted)"; the program still was started as PATH.
Outcome<std::string> read_executable_link() {
    constexpr std::string_view replaced = " (deleted)";
    std::string buffer(PATH_MAX, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {{}, errno};
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    struct stat info {};
    if (buffer.ends_with(replaced) && ::lstat(buffer.c_str(), &info) != 0)
        buffer.resize(buffer.size() - replaced.size());
    return {buffer, 0};
}

} // namespace

Outcome<std::string> executable_path() {
    static const Outcome<std::string> path = read_executable_link();
    return path;
}

namespace {
// The path is read as the program starts, before anything can replace its file.
[[maybe_unused]] const Outcome<std::string> read_at_start = executable_path();
} // namespace

} // namespace plat::fs
