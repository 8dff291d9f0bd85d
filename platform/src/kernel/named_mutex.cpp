#include "kernel/named_mutex.h"

#include "fs/surface.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plat::kernel {

namespace {

constexpr std::string_view kGlobalPrefix = "Global\\";
constexpr std::string_view kLocalPrefix = "Local\\";
constexpr std::string_view kFolderPrefix = "Folder\\";
constexpr const char* kSharedFolder = "/tmp/tlg-mutex";
constexpr const char* kInFolderPrefix = ".tlg-lock-";

using Claimed = Outcome<MutexClaim, MutexError>;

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

MutexError error_from_errno(int error) {
    if (error == ENOENT) return MutexError::not_found;
    if (error == EACCES || error == EPERM || error == ELOOP || error == EROFS)
        return MutexError::access_denied;
    return MutexError::io_failed;
}

// Where a name's lock file lives, and who may use it.
enum class Room {
    user,      // the user's own folder: nobody else can even see the file
    shared,    // the machine's folder: every user may hold the name
    in_folder, // a folder's own lock, for those who may write the folder
};

struct Place {
    std::string folder;
    Room room = Room::user;
    std::string file;
    mode_t file_mode = 0600;
    gid_t group = static_cast<gid_t>(-1); // in_folder: the group that may write the folder
    MutexError error = MutexError::none;  // the name names no place we may use
};

// "Folder\<folder>\<name>": a name of that folder. A folder of the user's own, or one the
// user cannot write (it cannot be updated from here anyway), keeps its names in the user's
// own folder, under its real path; a folder of someone else's that the user may write keeps
// them inside itself, in a lock file that only those who may write the folder may open.
Place no_place(MutexError error) {
    Place place;
    place.error = error;
    return place;
}

Place folder_place(std::string_view rest) {
    const std::size_t split = rest.rfind('\\');
    if (split == std::string_view::npos || split == 0) return no_place(MutexError::not_found);
    const std::string windows(rest.substr(0, split));
    const std::string name(rest.substr(split + 1));
    const auto linux = plat::fs::surface_path(windows.c_str());
    char real[PATH_MAX];
    struct stat info {};
    if (!linux || !::realpath(linux->c_str(), real) || ::stat(real, &info) != 0)
        return no_place(error_from_errno(errno ? errno : ENOENT));
    if (!S_ISDIR(info.st_mode)) return no_place(MutexError::not_found);
    const bool others_may_write = info.st_mode & (S_IWGRP | S_IWOTH);
    if ((info.st_uid == ::getuid() && !others_may_write) || ::access(real, W_OK) != 0)
        return {user_folder(), Room::user, file_name_of(std::string(real) + "/" + name)};
    Place place{real, Room::in_folder, kInFolderPrefix + file_name_of(name)};
    place.file_mode = 0600;
    if (info.st_mode & S_IWGRP) {
        place.file_mode |= 0060;
        place.group = info.st_gid;
    }
    if (info.st_mode & S_IWOTH) place.file_mode |= 0006;
    return place;
}

Place place_of(std::string_view name) {
    if (name.starts_with(kGlobalPrefix)) {
        name.remove_prefix(kGlobalPrefix.size());
        return {kSharedFolder, Room::shared, file_name_of(name), 0644};
    }
    if (name.starts_with(kFolderPrefix)) return folder_place(name.substr(kFolderPrefix.size()));
    if (name.starts_with(kLocalPrefix)) name.remove_prefix(kLocalPrefix.size());
    return {user_folder(), Room::user, file_name_of(name)};
}

// Makes the folder when missing. A shared folder is world-writable and sticky like /tmp; a
// user's folder is the user's alone. A symbolic link, or a world-writable folder without the
// sticky bit, is not used: another user could swap the lock files in it.
MutexError prepare_folder(const Place& place) {
    if (place.room == Room::in_folder) return MutexError::none; // the folder is there
    const bool shared = place.room == Room::shared;
    const mode_t mode = shared ? 01777 : 0700;
    if (::mkdir(place.folder.c_str(), mode) == 0) {
        ::chmod(place.folder.c_str(), mode); // mkdir's mode passes through the umask
    } else if (errno != EEXIST) {
        return error_from_errno(errno);
    }
    struct stat info {};
    if (::lstat(place.folder.c_str(), &info) != 0) return error_from_errno(errno);
    if (!S_ISDIR(info.st_mode)) return MutexError::access_denied;
    if ((info.st_mode & S_IWOTH) && !(info.st_mode & S_ISVTX)) return MutexError::access_denied;
    if (!shared && info.st_uid != ::getuid()) return MutexError::access_denied;
    return MutexError::none;
}

// A name's lock file, opened for writing where we may (our own file, or a folder's lock),
// else for reading (another user's file in the shared folder). Another user may have put
// anything under the name: the open never follows a link and never waits (a pipe), and only
// a regular file is taken. An existing file is opened without O_CREAT: in a sticky folder the
// kernel may refuse O_CREAT on another user's file. A folder's lock is never opened for
// reading only: who may not write it may not hold the name.
struct LockFile {
    int fd = -1;
    bool writable = false;
};

LockFile open_lock_file(const std::string& path, const Place& place, bool create) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    for (;;) {
        LockFile file{::open(path.c_str(), O_RDWR | kFlags), true};
        if (file.fd < 0 && (errno == EACCES || errno == EPERM) && place.room == Room::shared)
            file = {::open(path.c_str(), O_RDONLY | kFlags), false};
        if (file.fd < 0 && errno == ENOENT && create) {
            file = {::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, place.file_mode),
                    true};
            if (file.fd < 0 && errno == EEXIST) continue; // made by someone else meanwhile
            if (file.fd >= 0) {
                // Past the umask: those who may share the name can open it.
                if (place.group != static_cast<gid_t>(-1))
                    (void)!::fchown(file.fd, static_cast<uid_t>(-1), place.group);
                ::fchmod(file.fd, place.file_mode);
            }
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

// Whether the descriptor's file still has the name: a last holder removes the file as it
// lets go, and a lock on the removed file would hold nothing.
bool still_named(int fd, const std::string& path) {
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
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

// One try at the name on the file that has it now; nullopt when the file lost its name
// meanwhile (its last holder removed it), so the caller tries again.
std::optional<Claimed> claim_file(const Place& place, const std::string& path, bool create) {
    const LockFile file = open_lock_file(path, place, create);
    if (file.fd < 0) return Claimed{{}, error_from_errno(errno)};
    auto mutex = std::make_shared<NamedMutex>(file.fd, place.room != Room::shared ? path : "");

    if (!create) {
        if (!held_elsewhere(file.fd)) return Claimed{{}, MutexError::not_found};
        if (!join(file.fd)) return Claimed{{}, MutexError::access_denied};
        if (!still_named(file.fd, path)) return std::nullopt;
        return Claimed{{std::move(mutex), true}};
    }
    // The exclusive lock had means nobody holds the name: it is new, and ours.
    if (file.writable && try_lock(file.fd, F_WRLCK)) {
        if (!still_named(file.fd, path)) return std::nullopt;
        if (!try_lock(file.fd, F_RDLCK)) return Claimed{{}, MutexError::io_failed};
        return Claimed{{std::move(mutex), false}};
    }
    if (!join(file.fd)) return Claimed{{}, MutexError::access_denied};
    if (!still_named(file.fd, path)) return std::nullopt;
    // Without write access to another user's file there is no exclusive lock to try: the name
    // is new when nobody else holds it.
    const bool existed = file.writable || held_elsewhere(file.fd);
    return Claimed{{std::move(mutex), existed}};
}

// A release races a claim for a few steps at most; more tries than that mean something else
// keeps removing the file.
constexpr int kClaimTries = 100;

Claimed claim(std::string_view name, bool create) {
    const Place place = place_of(name);
    if (place.error != MutexError::none) return {{}, place.error};
    if (create) {
        if (const MutexError error = prepare_folder(place); error != MutexError::none)
            return {{}, error};
    }
    const std::string path = place.folder + "/" + place.file;
    for (int tries = 0; tries < kClaimTries; ++tries)
        if (std::optional<Claimed> result = claim_file(place, path, create)) return *result;
    return {{}, MutexError::io_failed};
}

} // namespace

NamedMutex::~NamedMutex() {
    if (fd_ < 0) return;
    // The last holder (the exclusive lock is to be had) removes the file while it still holds
    // it, so lock files do not pile up; a claimer that opened it meanwhile sees it gone.
    if (!path_.empty() && try_lock(fd_, F_WRLCK) && still_named(fd_, path_))
        ::unlink(path_.c_str());
    ::close(fd_);
}

Outcome<MutexClaim, MutexError> create_named_mutex(std::string_view name) {
    return claim(name, true);
}
Outcome<MutexClaim, MutexError> open_named_mutex(std::string_view name) {
    return claim(name, false);
}

std::string mutex_file_path(std::string_view name) {
    const Place place = place_of(name);
    if (place.error != MutexError::none) return "";
    return place.folder + "/" + place.file;
}

} // namespace plat::kernel
