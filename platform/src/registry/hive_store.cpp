#include "registry/hive_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace plat::registry {

namespace {

// A hive is a handful of small values; anything far larger is not one of ours.
constexpr off_t kLargestHive = 16 * 1024 * 1024;

std::optional<std::string> absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value && value[0] == '/') return std::string(value);
    return std::nullopt;
}

// Where a hive lies below its configuration folder.
constexpr const char* kHiveFolder = "/tovoliteguard/registry";
constexpr const char* kUserHiveName = "/user.reg";
constexpr const char* kMachineHiveName = "/machine.reg";

// The machine's hive folder: the first absolute folder of $XDG_CONFIG_DIRS, searched in order,
// that holds the hive, as the XDG rules search configuration files (distributions and desktops
// put folders of their own before /etc/xdg). When none holds it, the first absolute folder;
// with none at all, /etc/xdg.
std::string machine_hive_folder() {
    const char* value = std::getenv("XDG_CONFIG_DIRS");
    const std::string dirs = value ? value : "";
    std::optional<std::string> first;
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (end > start && dirs[start] == '/') {
            std::string folder = dirs.substr(start, end - start) + kHiveFolder;
            struct stat info {};
            if (::stat((folder + kMachineHiveName).c_str(), &info) == 0) return folder;
            if (!first) first = std::move(folder);
        }
        start = end + 1;
    }
    return first ? *first : std::string("/etc/xdg") + kHiveFolder;
}

std::optional<std::string> hive_folder(HiveId id) {
    if (id == HiveId::local_machine) return machine_hive_folder();
    if (auto config = absolute_env("XDG_CONFIG_HOME")) return *config + kHiveFolder;
    if (auto home = absolute_env("HOME")) return *home + "/.config" + kHiveFolder;
    return std::nullopt;
}

StoreError error_from_errno(int error) {
    return (error == EACCES || error == EPERM || error == EROFS) ? StoreError::access_denied
                                                                 : StoreError::io_failed;
}

// Makes every missing folder of an absolute path.
StoreError make_folders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return error_from_errno(errno);
        if (slash == std::string::npos) return StoreError::none;
    }
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

struct FileRead {
    enum class State { present, missing, unreadable } state;
    std::string bytes;
};

// The file's bytes. A file that cannot be read, or is far too large to be a hive, is
// unreadable: unlike a damaged one, it is never replaced, since its content is unknown.
FileRead read_file(const std::string& path) {
    using State = FileRead::State;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return {errno == ENOENT ? State::missing : State::unreadable, {}};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || info.st_size > kLargestHive)
        return {State::unreadable, {}};
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > std::size_t{kLargestHive})
            return {State::unreadable, {}};
        if (n == 0) return {State::present, std::move(bytes)};
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the bytes under a temporary name and renames it over the target, so the target is
// always whole. The temporary name is fixed, since only the lock holder writes it: whatever
// lies under it (a leftover of a writer that died, or a link put there) is removed, and the
// file is made new, never opened through a link.
StoreError replace_file(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return error_from_errno(errno);
    FileDescriptor fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) return error_from_errno(errno);
    if (!write_all(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
        ::unlink(temporary.c_str());
        return StoreError::io_failed;
    }
    if (::close(fd.release()) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return error_from_errno(error);
    }
    return StoreError::none;
}

} // namespace

std::optional<std::string> hive_file_path(HiveId id) {
    auto folder = hive_folder(id);
    if (!folder) return std::nullopt;
    return *folder + (id == HiveId::current_user ? kUserHiveName : kMachineHiveName);
}

Hive read_hive(HiveId id) {
    const auto path = hive_file_path(id);
    if (!path) return Hive{};
    FileRead file = read_file(*path);
    if (file.state != FileRead::State::present) return Hive{};
    return parse_hive(std::move(file.bytes)).value_or(Hive{});
}

StoreError update_hive(HiveId id, const std::function<bool(Hive&)>& change) {
    const auto folder = hive_folder(id);
    if (!folder) return StoreError::io_failed;
    if (const StoreError error = make_folders(*folder); error != StoreError::none) return error;
    const std::string path = *hive_file_path(id);

    FileDescriptor lock(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (lock.get() < 0) return error_from_errno(errno);
    while (::flock(lock.get(), LOCK_EX) != 0)
        if (errno != EINTR) return StoreError::io_failed;

    Hive hive;
    const FileRead file = read_file(path);
    if (file.state == FileRead::State::unreadable) return StoreError::io_failed;
    if (file.state == FileRead::State::present) {
        if (auto parsed = parse_hive(file.bytes)) {
            hive = std::move(*parsed);
        } else {
            // Keep what could not be read before the new hive takes its place.
            const std::string keep = path + ".damaged-" + std::to_string(std::time(nullptr)) + "-" +
                                     std::to_string(::getpid());
            if (const StoreError error = replace_file(keep, file.bytes); error != StoreError::none)
                return error;
        }
    }
    if (!change(hive)) return StoreError::none;
    return replace_file(path, format_hive(hive));
    // The lock goes with its descriptor.
}

} // namespace plat::registry
