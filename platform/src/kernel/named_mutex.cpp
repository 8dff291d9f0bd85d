#include "kernel/named_mutex.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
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

// A name's lock file, opened for writing where we may (our own file), else for reading
// (another user's file in the shared folder). Another user may have put anything under the
// name: the open never follows a link and never waits (a pipe), and only a regular file is
// taken. An existing file is opened without O_CREAT: in a sticky folder the kernel may refuse
// O_CREAT on another user's file.
struct LockFile {
    int fd = -1;
    bool writable = false;
};

LockFile open_lock_file(const std::string& path, const Place& place, bool create) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const mode_t mode = place.shared ? 0644 : 0600;
    for (;;) {
        LockFile file{::open(path.c_str(), O_RDWR | kFlags), true};
        if (file.fd < 0 && (errno == EACCES || errno == EPERM))
            file = {::open(path.c_str(), O_RDONLY | kFlags), false};
        if (file.fd < 0 && errno == ENOENT && create) {
            file = {::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, mode), true};
            if (file.fd < 0 && errno == EEXIST) continue; // made by someone else meanwhile
            if (file.fd >= 0) ::fchmod(file.fd, mode);    // past the umask: others may read
        }
        if (file.fd < 0) return file;
        struct stat info {};
        if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(file.fd);
            errno = EACCES;
            return {};
        }
        return file;
    }
}

// Whole-file open file description locks: owned by the descriptor, not the process, so two
// handles of one process exclude each other as two processes do, and changing a lock's kind
// is atomic.
bool try_lock(int fd, short kind) {
    struct flock lock {};
    lock.l_type = kind;
    lock.l_whence = SEEK_SET;
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0)
        if (errno != EINTR) return false;
    return true;
}

// Whether a descriptor other than fd holds a lock on the file.
bool held_elsewhere(int fd) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
}

// A shared lock beside the holders'. A claim in progress holds the exclusive lock for a few
// steps; one that is still there after kClaimSteps is kept on purpose: no share for us.
constexpr int kClaimSteps = 200;
constexpr auto kClaimStep = std::chrono::milliseconds(1);

bool join(int fd) {
    for (int step = 0; step < kClaimSteps; ++step) {
        if (try_lock(fd, F_RDLCK)) return true;
        if (errno != EAGAIN && errno != EACCES) return false;
        std::this_thread::sleep_for(kClaimStep);
    }
    return false;
}

MutexResult claim(std::string_view name, bool create) {
    const Place place = place_of(name);
    if (create) {
        if (const MutexError error = prepare_folder(place); error != MutexError::none)
            return {nullptr, false, error};
    }
    const LockFile file = open_lock_file(place.folder + "/" + place.file, place, create);
    if (file.fd < 0) return {nullptr, false, error_from_errno(errno)};
    auto mutex = std::make_shared<NamedMutex>(file.fd);

    if (!create) {
        if (!held_elsewhere(file.fd)) return {nullptr, false, MutexError::not_found};
        if (!join(file.fd)) return {nullptr, false, MutexError::access_denied};
        return {std::move(mutex), true, MutexError::none};
    }
    // The exclusive lock had means nobody holds the name: it is new, and ours.
    if (file.writable && try_lock(file.fd, F_WRLCK)) {
        if (!try_lock(file.fd, F_RDLCK)) return {nullptr, false, MutexError::io_failed};
        return {std::move(mutex), false, MutexError::none};
    }
    if (!join(file.fd)) return {nullptr, false, MutexError::access_denied};
    // Without write access to another user's file there is no exclusive lock to try: the name
    // is new when nobody else holds it.
    const bool existed = file.writable || held_elsewhere(file.fd);
    return {std::move(mutex), existed, MutexError::none};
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
