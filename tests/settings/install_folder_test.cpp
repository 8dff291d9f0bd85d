/*
 * Checks how the install folder is chosen, how registry texts are read and written, and how paths
 * are joined and looked up. The fixture points the registry's user and machine parts at a scratch
 * folder through the two XDG variables before a test touches a key, and takes SystemDrive and
 * windir out of the environment. Each test then plants just the values it needs and compares both
 * the return code and the text handed back.
 */
#include "settings/install_folder.h"

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "Software\\TovoNet\\TovoLiteGuard";

// Both registry hives and the environment variables the folder rules read, the test's own.
class InstallFolderTest : public testing::Test {
protected:
    // Only variables that were set are remembered, so TearDown leaves the others unset. The value
    // is copied into saved_ before unsetenv can invalidate the pointer from getenv.
    void SetUp() override {
        for (const char* name : {"SystemDrive", "windir"}) {
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
            ::unsetenv(name);
        }
        ::setenv("XDG_CONFIG_HOME", (scratch_.root() / "user").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (scratch_.root() / "machine").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("SystemDrive");
        ::unsetenv("windir");
        for (const auto& [name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_CONFIG_DIRS");
    }

    // Stores the bytes exactly as given, so a caller that wants a terminating zero has to put it
    // into the string.
    static void set_machine_value(DWORD type, const std::string& bytes) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, "RootPath", 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                       static_cast<DWORD>(bytes.size()));
        RegCloseKey(key);
    }

    tlg::test::ScratchFolder scratch_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

// RootPath wins when it is a usable REG_SZ and comes back unchanged, with or without a closing
// backslash. "D:" and a REG_EXPAND_SZ value are passed over. Next comes SystemDrive, then the
// drive of windir ("F:\WINNT" gives F:, a bare "F" does not), and finally C:.
TEST_F(InstallFolderTest, FolderComesFromTheRegistryOrTheSystemDrive) {
    struct Case {
        const char* root_path; // null: no value
        DWORD type;
        const char* system_drive;
        const char* windir;
        const char* folder;
    };
    // Must outlive the table below, which keeps a pointer into it.
    const std::string long_drive(300, 'X');
    const Case cases[] = {
        {"D:\\Scan", REG_SZ, "E:", nullptr, "D:\\Scan"},
        {"D:\\Scan\\", REG_SZ, nullptr, nullptr, "D:\\Scan\\"},
        {"D:", REG_SZ, "E:", nullptr, "E:\\Program Files\\TovoLiteGuard\\"},
        {"D:\\Scan", REG_EXPAND_SZ, "E:\\", nullptr, "E:\\Program Files\\TovoLiteGuard\\"},
        {nullptr, REG_SZ, nullptr, "F:\\WINNT", "F:\\Program Files\\TovoLiteGuard\\"},
        {nullptr, REG_SZ, nullptr, "F", "C:\\Program Files\\TovoLiteGuard\\"},
        {nullptr, REG_SZ, nullptr, nullptr, "C:\\Program Files\\TovoLiteGuard\\"},
        // A value that does not fit the 256-byte buffer counts as not set.
        {nullptr, REG_SZ, long_drive.c_str(), "G:\\W", "G:\\Program Files\\TovoLiteGuard\\"},
    };
    for (const Case& c : cases) {
        // Clears the machine part, so the RootPath of one case cannot decide the next.
        fs::remove_all(scratch_.root() / "machine");
        if (c.root_path) set_machine_value(c.type, std::string(c.root_path) + '\0');
        c.system_drive ? ::setenv("SystemDrive", c.system_drive, 1) : ::unsetenv("SystemDrive");
        c.windir ? ::setenv("windir", c.windir, 1) : ::unsetenv("windir");
        // A leftover "old" would show that the output was not replaced.
        std::string folder = "old";
        EXPECT_EQ(GetInstallFolder(folder), 1);
        EXPECT_EQ(folder, c.folder) << (c.root_path ? c.root_path : "-");
    }
}

TEST_F(InstallFolderTest, RegistryStringsAreTextValuesOnly) {
    std::string text = "old";
    // A missing value returns 0 and also empties the output.
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kKey, "VCREDIST", text), 0);
    EXPECT_EQ(text, "");

    ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, kKey, "VCREDIST", "si"), 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // With no data buffer the query reports just the type and the size.
    EXPECT_EQ(RegQueryValueExA(key, "VCREDIST", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 2u) << "stored without a terminating zero";
    RegCloseKey(key);
    // The reader has to find the end by the stored size, as these two bytes carry no zero.
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kKey, "VCREDIST", text), 1);
    EXPECT_EQ(text, "si");

    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const DWORD number = 1;
    RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    // Text of the right type, yet refused for its length: 20001 bytes are more than the reader
    // takes.
    const std::string big(20001, 'x');
    RegSetValueExA(key, "Big", 0, REG_SZ, reinterpret_cast<const BYTE*>(big.data()), 20001);
    RegCloseKey(key);
    text = "old";
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kKey, "Number", text), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kKey, "Big", text), 0);
    // The value was written under the user's hive only; the machine's does not see it.
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kKey, "VCREDIST", text), 0);
}

TEST_F(InstallFolderTest, PathsJoinAndExist) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // A backslash is added unless the folder already ends in one. The name's own start is not
    // looked at, so "C:\a" with "\b" gets two, and an empty folder still gets one.
    const Case cases[] = {
        {"D:\\Scan", "tovoliteguardupdater.exe", "D:\\Scan\\tovoliteguardupdater.exe"},
        {"C:\\", "a$$$$.$$$", "C:\\a$$$$.$$$"},
        {"", "x", "\\x"},
        {"C:\\a", "\\b", "C:\\a\\\\b"},
    };
    for (const Case& c : cases) {
        std::string folder = c.folder;
        // The first argument is both input and result: the name is appended in place.
        EXPECT_EQ(JoinPath(folder, c.name), 1);
        EXPECT_EQ(folder, c.joined);
    }

    fs::create_directory("folder");
    std::ofstream("file.dll") << "x";
    EXPECT_EQ(PathExists("folder"), 1);
    EXPECT_EQ(PathExists("file.dll"), 1);
    EXPECT_EQ(PathExists("missing.dll"), 0);
    // An absolute path with forward slashes is found just like the relative names.
    EXPECT_EQ(PathExists((fs::current_path().string() + "/folder").c_str()), 1);
}

} // namespace
