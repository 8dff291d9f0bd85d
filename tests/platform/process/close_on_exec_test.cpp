// Descriptors the layer's file, registry and kernel calls keep open are close-on-exec, so a
// program the updater starts inherits none of them.
#include "win32/crt.h"
#include "win32/find_file.h"
#include "win32/registry.h"
#include "win32/synch.h"

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The descriptors open now (the listing's own, closed when it ends, left out).
std::set<int> open_descriptors() {
    // Works in two passes because the directory iterator opens a descriptor that shows up in its
    // own listing. By the second pass it is closed, fcntl returns -1 for it, and it drops out.
    std::set<int> listed;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
        listed.insert(std::stoi(entry.path().filename().string()));
    std::set<int> open;
    for (const int fd : listed)
        if (::fcntl(fd, F_GETFD) != -1) open.insert(fd);
    return open;
}

TEST(CloseOnExec, EveryDescriptorTheCallsKeepIsClosedOnExec) {
    tlg::test::ScratchFolder scratch;
    ::setenv("XDG_CONFIG_HOME", (scratch.root() / "config").c_str(), 1);
    // Taken before any call under test, so descriptors the test runner already had open are not
    // judged.
    const std::set<int> before = open_descriptors();

    const int file = _open("data.bin", _O_CREAT | _O_RDWR | _O_BINARY);
    ASSERT_NE(file, -1);
    // The process id keeps test runs going on at the same time from sharing one named mutex.
    const std::string name = "Global\\TOVOLITEGUARD:CLOEXEC:" + std::to_string(::getpid());
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    // Opens the same mutex a second time, so the opening path is checked as well as the creating
    // one.
    HANDLE opened = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    ASSERT_NE(opened, nullptr);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\TovoNet", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 1),
              ERROR_SUCCESS);
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA("*", &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);

    // The file, both mutex handles, the key and the search all stay open during this scan, since a
    // descriptor closed earlier would escape the check.
    int kept = 0;
    for (const int fd : open_descriptors()) {
        if (before.count(fd)) continue;
        const int flags = ::fcntl(fd, F_GETFD);
        ++kept;
        EXPECT_TRUE(flags & FD_CLOEXEC) << "descriptor " << fd << " -> "
                                        << fs::read_symlink("/proc/self/fd/" + std::to_string(fd));
    }
    // Without this lower bound the test would pass with nothing checked if the calls kept no
    // descriptors.
    EXPECT_GE(kept, 3); // the file and the two mutex handles at least

    FindClose(search);
    RegCloseKey(key);
    CloseHandle(opened);
    CloseHandle(mutex);
    _close(file);
    ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
