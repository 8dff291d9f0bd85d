#include "kernel/named_mutex.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::kernel {

namespace {

constexpr std::string_view kGlobalPrefix = "Global\\";
constexpr std::string_view kLocalPrefix = "Local\\";
constexpr const char* kSharedFolder = "/tmp/tlg-mutex";

// Longer encoded names are cut and given a hash of the whole name, to stay far below the
// file system's limit of 255 bytes.
constexpr std::size_t kLongestFileName = 200;

std::string user_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return std::string(runtime) + "/tlg-mutex";
    return std::string(kSharedFolder) + "-" + std::to_string(::getuid());
}

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string file_name_of(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "m-";
    for (unsigned char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (out.size() > kLongestFileName) {
        out.resize(kLongestFileName - 17);
        const std::uint64_t hash = fnv1a(name);
        out += '~';
        for (int shift = 60; shift >= 0; shift -= 4)
            out += kHex[(hash >> shift) & 15];
    }
    return out;
}

struct Place {
    std::string folder;
    bool shared;
    std::string file;
};

Place place_of(std::string_view name) {
    if (name.starts_with(kGlobalPrefix)) {
        name.remove_prefix(kGlobalPrefix.size());
        return {kSharedFolder, true, file_name_of(name)};
    }
    if (name.starts_with(kLocalPrefix)) name.remove_prefix(kLocalPrefix.size());
    return {user_folder(), false, file_name_of(name)};
}

MutexError error_from_errno(int error) {
    if (error == ENOENT) return MutexError::not_found;
    if (error == EACCES || error == EPERM || error == ELOOP || error == EROFS)
        return MutexError::access_denied;
    return MutexError::io_failed;
}

// Makes the folder when missing. A shared folder is world-writable and sticky like /tmp; a
// user's folder is the user's alone. A symbolic link, or a world-writable folder without the
// sticky bit, is not used: another user could swap the lock files in it.
MutexError prepare_folder(const Place& place) {
    const mode_t mode = place.shared ? 01777 : 0700;
    if (::mkdir(place.folder.c_str(), mode) == 0) {
        ::chmod(place.folder.c_str(), mode); // mkdir's mode passes through the umask
    } else if (errno != EEXIST) {
        return error_from_errno(errno);
    }
    struct stat info {};
    if (::lstat(place.folder.c_str(), &info) != 0) return error_from_errno(errno);
    if (!S_ISDIR(info.st_mode)) return MutexError::access_denied;
    if ((info.st_mode & S_IWOTH) && !(info.st_mode & S_ISVTX)) return MutexError::access_denied;
    if (!place.shared && info.st_uid != ::getuid()) return MutexError::access_denied;
    return MutexError::none;
}

// Opens a lock file, creating it when asked. An existing file is opened without O_CREAT: in
// a sticky folder the kernel may refuse O_CREAT on another user's file.
int open_lock_file(const std::string& path, bool create) {
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT || !create) return fd;
        const int made =
            ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (made >= 0 || errno != EEXIST) return made;
    }
}

bool lock(int fd, int operation) {
    while (::flock(fd, operation) != 0)
        if (errno != EINTR) return false;
    return true;
}

// Holds the folder's guard lock for one create or open.
class FolderGuard {
public:
    explicit FolderGuard(const std::string& folder)
        : fd_(open_lock_file(folder + "/.guard", true)) {
        if (fd_ >= 0 && !lock(fd_, LOCK_EX)) {
            ::close(fd_);
            fd_ = -1;
        }
        error_ = fd_ >= 0 ? MutexError::none : error_from_errno(errno);
    }
    ~FolderGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;
    MutexError error() const { return error_; }

private:
    int fd_;
    MutexError error_;
};

MutexResult claim(std::string_view name, bool create) {
    const Place place = place_of(name);
    if (create) {
        if (const MutexError error = prepare_folder(place); error != MutexError::none)
            return {nullptr, false, error};
    }
    FolderGuard guard(place.folder);
    if (guard.error() != MutexError::none) return {nullptr, false, guard.error()};

    const int fd = open_lock_file(place.folder + "/" + place.file, create);
    if (fd < 0) return {nullptr, false, error_from_errno(errno)};
    // Under the guard nobody else takes or changes a lock, so an exclusive lock that cannot
    // be had means some holder's shared lock is in place: the name is in use.
    const bool in_use = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!in_use && !create) {
        ::close(fd);
        return {nullptr, false, MutexError::not_found};
    }
    if (!lock(fd, LOCK_SH)) {
        ::close(fd);
        return {nullptr, false, MutexError::io_failed};
    }
    return {std::make_shared<NamedMutex>(fd), in_use, MutexError::none};
}

} // namespace

NamedMutex::~NamedMutex() {
    if (fd_ >= 0) ::close(fd_);
}

MutexResult create_named_mutex(std::string_view name) {
    return claim(name, true);
}
MutexResult open_named_mutex(std::string_view name) {
    return claim(name, false);
}

std::string mutex_file_path(std::string_view name) {
    const Place place = place_of(name);
    return place.folder + "/" + place.file;
}

} // namespace plat::kernel
