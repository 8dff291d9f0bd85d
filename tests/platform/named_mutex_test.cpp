#include "kernel/named_mutex.h"
#include "win32/synch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#include <sys/wait.h>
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
