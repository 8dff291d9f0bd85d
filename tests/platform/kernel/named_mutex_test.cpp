#include "kernel/named_mutex.h"
#include "win32/synch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Names of this test process alone, so parallel test runs never meet.
std::string unique_name(const char* base) {
    return std::string(base) + ":" + std::to_string(::getpid());
}

TEST(NamedMutex, ANameIsInUseWhileAnyHandleIsOpen) {
    for (const std::string& name :
         {unique_name("TOVOLITEGUARD:Z__TMP_X_EXE"), "Global\\" + unique_name("TOVOLITEGUARD:G")}) {
        EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str()), nullptr) << name;
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

        HANDLE first = CreateMutexA(nullptr, FALSE, name.c_str());
        ASSERT_NE(first, nullptr) << name;
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

        HANDLE second = CreateMutexA(nullptr, FALSE, name.c_str());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        HANDLE opened = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str());
        EXPECT_NE(opened, nullptr);

        EXPECT_TRUE(CloseHandle(first));
        EXPECT_TRUE(CloseHandle(opened));
        HANDLE while_second_is_open = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str());
        EXPECT_NE(while_second_is_open, nullptr);
        CloseHandle(while_second_is_open);
        EXPECT_TRUE(CloseHandle(second));
        EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str()), nullptr);

        HANDLE again = CreateMutexA(nullptr, FALSE, name.c_str());
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        EXPECT_TRUE(CloseHandle(again));
        EXPECT_FALSE(CloseHandle(again));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

TEST(NamedMutex, AKilledHolderLeavesNoClaim) {
    const std::string name = "Global\\" + unique_name("TOVOLITEGUARD:KILLED");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HANDLE held = CreateMutexA(nullptr, FALSE, name.c_str());
        const char byte = held ? '1' : '0';
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');

    HANDLE seen = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str());
    EXPECT_NE(seen, nullptr);
    HANDLE created = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(seen);
    CloseHandle(created);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str()), nullptr);
    HANDLE mine = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(mine);
    ::close(ready[0]);
    ::close(ready[1]);
}

// Runs body in a child process and gives its exit status, or -1 when it had not ended within
// the time limit (then it is killed): a call that waits for ever shows as -1.
int RunWithin(std::chrono::milliseconds limit, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// Another user (a child that drops to uid 65534) who takes every lock it can get on the shared
// folder's files: the guard file of an older scheme, and the name's lock file, exclusively with
// flock and with the open file description lock its read-only access allows. It holds them
// until killed; ready says when they are in place.
class Stranger {
public:
    Stranger(const std::string& name, bool own_file) {
        int ready[2];
        if (::pipe(ready) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(1);
            const std::string path = plat::kernel::mutex_file_path(name);
            const std::string folder = path.substr(0, path.rfind('/'));
            const int guard = ::open((folder + "/.guard").c_str(), O_RDONLY | O_CREAT, 0644);
            if (guard >= 0) ::flock(guard, LOCK_EX);
            // Its own file it may write, and lock exclusively; ours only read.
            const int fd = own_file ? ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666)
                                    : ::open(path.c_str(), O_RDONLY);
            if (fd < 0) ::_exit(2);
            ::flock(fd, LOCK_EX);
            struct flock lock {};
            lock.l_type = own_file ? F_WRLCK : F_RDLCK;
            lock.l_whence = SEEK_SET;
            if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) ::_exit(3);
            (void)!::write(ready[1], "1", 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        ready_ = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~Stranger() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Stranger(const Stranger&) = delete;
    Stranger& operator=(const Stranger&) = delete;
    bool ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// Nothing the mutex calls do waits on a lock another user can take; a name another user holds
// reads as held.
TEST(NamedMutex, AnotherUsersLocksNeverMakeTheCallsWait) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    constexpr auto kLimit = std::chrono::seconds(5);
    // The name exists and another user holds it with us: it is in use.
    const std::string shared = "Global\\" + unique_name("TOVOLITEGUARD:SHARED");
    HANDLE ours = CreateMutexA(nullptr, FALSE, shared.c_str());
    ASSERT_NE(ours, nullptr);
    CloseHandle(ours);
    {
        Stranger stranger(shared, false);
        ASSERT_TRUE(stranger.ready());
        EXPECT_EQ(RunWithin(kLimit,
                            [&] {
                                HANDLE created = CreateMutexA(nullptr, FALSE, shared.c_str());
                                if (!created || GetLastError() != ERROR_ALREADY_EXISTS) return 1;
                                HANDLE opened = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, shared.c_str());
                                return opened ? 0 : 2;
                            }),
                  0);
    }
    // A name another user keeps to themselves: held, access denied, at once.
    const std::string kept = "Global\\" + unique_name("TOVOLITEGUARD:KEPT");
    {
        Stranger stranger(kept, true);
        ASSERT_TRUE(stranger.ready());
        EXPECT_EQ(RunWithin(kLimit,
                            [&] {
                                if (CreateMutexA(nullptr, FALSE, kept.c_str()) ||
                                    GetLastError() != ERROR_ACCESS_DENIED)
                                    return 1;
                                if (OpenMutexA(MUTEX_ALL_ACCESS, FALSE, kept.c_str()) ||
                                    GetLastError() != ERROR_ACCESS_DENIED)
                                    return 2;
                                return 0;
                            }),
                  0);
    }
    // Let go, the other user's file serves the name like any other.
    HANDLE mine = CreateMutexA(nullptr, FALSE, kept.c_str());
    EXPECT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(mine);
    ::unlink(plat::kernel::mutex_file_path(kept).c_str());
    ::unlink(plat::kernel::mutex_file_path(shared).c_str());
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// A folder's names. In a folder only its owner may write, the lock file is the user's own and
// the folder holds none; in a folder its group may write too, the folder holds it, and only
// those who may write the folder can open it. Either file goes with its last holder.
TEST(NamedMutex, AFoldersNamesCanBeHeldOnlyByThoseWhoMayWriteIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    char made[] = "/tmp/tlg-folder-XXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    const std::string folder = made;
    std::string windows = "Z:" + folder;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    const std::string name = "Folder\\" + windows + "\\TOVOLITEGUARD:X";
    constexpr gid_t kWriters = 4242; // a group the other user is not in

    const struct {
        mode_t mode;
        bool inFolder;
    } cases[] = {{0700, false}, {0755, false}, {0770, true}};
    for (const auto& c : cases) {
        ASSERT_EQ(::chown(folder.c_str(), 0, kWriters), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        const std::string path = plat::kernel::mutex_file_path(name);
        EXPECT_EQ(path.rfind(folder + "/.tlg-lock-", 0) == 0, c.inFolder) << path;

        HANDLE first = CreateMutexA(nullptr, FALSE, name.c_str());
        ASSERT_NE(first, nullptr) << c.mode;
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        HANDLE second = CreateMutexA(nullptr, FALSE, name.c_str());
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        if (c.inFolder) {
            EXPECT_EQ(info.st_mode & 07777, 0660u);
            EXPECT_EQ(info.st_gid, kWriters);
        } else {
            EXPECT_EQ(info.st_mode & 07777, 0600u);
        }
        // Another user can neither open the lock file nor meet the name.
        EXPECT_EQ(RunWithin(std::chrono::seconds(5),
                            [&] {
                                ::unsetenv("XDG_RUNTIME_DIR");
                                if (::setgroups(0, nullptr) != 0 ||
                                    ::setresgid(65534, 65534, 65534) != 0 ||
                                    ::setresuid(65534, 65534, 65534) != 0)
                                    return 1;
                                if (::open(path.c_str(), O_RDONLY) >= 0 || errno != EACCES)
                                    return 2;
                                if (OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str())) return 3;
                                return 0;
                            }),
                  0)
            << c.mode;
        CloseHandle(first);
        EXPECT_TRUE(Exists(path)) << "still held";
        CloseHandle(second);
        EXPECT_FALSE(Exists(path)) << "lock files do not pile up: " << path;
        EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str()), nullptr);
    }
    ::rmdir(folder.c_str());
}

TEST(NamedMutex, NamesMapToDistinctSafeFileNames) {
    const std::string long_a(1023, 'A');
    std::string long_b = long_a;
    long_b.back() = 'B';
    const std::string names[] = {
        "a/b", "a%2Fb", "..", "a\\b", "TOVOLITEGUARD:C__TOOLS_X__EXE", "\xB3\xB9", long_a, long_b};
    std::set<std::string> files;
    for (const std::string& name : names) {
        const std::string path = plat::kernel::mutex_file_path(name);
        const std::string file = path.substr(path.rfind('/') + 1);
        EXPECT_LE(file.size(), 200u) << name;
        EXPECT_EQ(file.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                         "0123456789_-%~"),
                  std::string::npos)
            << file;
        files.insert(path);
    }
    EXPECT_EQ(files.size(), std::size(names));
    // "Global\" names share one folder; other names, "Local\" ones included, the user's.
    EXPECT_EQ(plat::kernel::mutex_file_path("Global\\x").rfind("/tmp/tlg-mutex/", 0), 0u);
    EXPECT_EQ(plat::kernel::mutex_file_path("Local\\x"), plat::kernel::mutex_file_path("x"));
    EXPECT_NE(plat::kernel::mutex_file_path("Global\\x"), plat::kernel::mutex_file_path("x"));
}

} // namespace
