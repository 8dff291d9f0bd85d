#include "fs/path_view.h"

#include "tests/support/scratch_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

using plat::fs::linux_path;
using plat::fs::windows_path;

namespace {

std::string backslashed(std::string path) {
    for (char& ch : path)
        if (ch == '/') ch = '\\';
    return path;
}

class PathView : public ::testing::Test {
protected:
    tlg::test::ScratchFolder scratch;
    std::string c = scratch.drive_c().string();
    std::string work = scratch.work().string();
};

TEST_F(PathView, WindowsNamesBecomeLinuxPaths) {
    struct Case {
        std::string windows;
        std::optional<std::string> linux;
    };
    const Case cases[] = {
        {"Z:\\opt\\x\\a.dll", "/opt/x/a.dll"},
        {"z:/opt/x/A.DLL", "/opt/x/A.DLL"},
        {"Z:\\", "/"},
        {"Z:\\a\\..\\..\\b\\.\\c", "/b/c"},
        {"Z:\\a\\b\\", "/a/b/"},
        {"C:\\Program Files\\x", c + "/Program Files/x"},
        {"c:\\..\\..\\etc", c + "/etc"}, // never above the drive's root
        {"C:\\", c},
        {"Q:\\x", std::nullopt},
        {"", std::nullopt},
        {"\\\\server\\share\\x", std::nullopt},
        {"/tmp/a\\b", "/tmp/a\\b"}, // a Linux path stays as it is
        {"sub\\dir/f.txt", "sub/dir/f.txt"},
        {"..\\x", "../x"},
        {"Z:\\tmp\\\xB3\xF3"
         "d\x9F",
         "/tmp/łódź"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(linux_path(k.windows), k.linux) << k.windows;
}

TEST_F(PathView, RootedAndDriveRelativeNamesFollowTheCurrentDirectory) {
    // On drive Z:
    EXPECT_EQ(linux_path("\\x\\y"), "/x/y");
    EXPECT_EQ(linux_path("Z:x"), work + "/x");
    EXPECT_EQ(linux_path("C:x"), c + "/x");

    std::filesystem::create_directory(c + "/inside");
    std::filesystem::current_path(c + "/inside");
    EXPECT_EQ(linux_path("\\x"), c + "/x");
    EXPECT_EQ(linux_path("C:x"), c + "/inside/x");
    EXPECT_EQ(linux_path("C:"), c + "/inside");
    EXPECT_EQ(linux_path("Z:x"), "/x");
}

TEST_F(PathView, LinuxPathsGetTheirWindowsForm) {
    struct Case {
        std::string linux;
        std::string windows;
    };
    const Case cases[] = {
        {"/opt/x/a.dll", "Z:\\opt\\x\\a.dll"},
        {"/", "Z:\\"},
        {c, "C:\\"},
        {c + "/a/b.exe", "C:\\a\\b.exe"},
        {c + "2/a", "Z:" + backslashed(c + "2/a")}, // a sibling, not inside
        {"/tmp/łódź", "Z:\\tmp\\\xB3\xF3"
                      "d\x9F"},
        {"/tmp/日本", "Z:\\tmp\\??"},
        {"a/b", "a\\b"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(windows_path(k.linux), k.windows) << k.linux;
    for (const std::string& p :
         {std::string("/opt/x/a.dll"), std::string("/tmp/łódź"), c + "/a/b.exe"})
        EXPECT_EQ(linux_path(windows_path(p)), p) << "round trip";
}

TEST_F(PathView, DriveCReachedThroughALinkStillIsDriveC) {
    std::filesystem::create_directory(scratch.root() / "real");
    std::filesystem::create_directory_symlink(scratch.root() / "real", scratch.root() / "link");
    ::setenv("XDG_DATA_HOME", (scratch.root() / "link").c_str(), 1);
    const auto c_dir = linux_path("C:\\");
    ASSERT_TRUE(c_dir);
    EXPECT_TRUE(std::filesystem::is_directory(*c_dir)); // made on first use
    const auto real = std::filesystem::canonical(*c_dir);
    EXPECT_EQ(windows_path((real / "f").string()), "C:\\f");
}

TEST_F(PathView, WithoutAHomeThereIsNoDriveC) {
    const char* home = std::getenv("HOME");
    const std::string saved = home ? home : "";
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    EXPECT_EQ(linux_path("C:\\x"), std::nullopt);
    EXPECT_EQ(linux_path("Z:\\x"), "/x");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(linux_path("C:\\x"), std::nullopt);
    if (home) ::setenv("HOME", saved.c_str(), 1);
}

} // namespace
