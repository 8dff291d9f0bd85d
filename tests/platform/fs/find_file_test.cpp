#include "find/wildcard.h"
#include "win32/find_file.h"

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

std::map<std::string, WIN32_FIND_DATAA> list(const char* pattern) {
    std::map<std::string, WIN32_FIND_DATAA> found;
    WIN32_FIND_DATAA data{};
    HANDLE search = FindFirstFileA(pattern, &data);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        found[data.cFileName] = data;
    } while (FindNextFileA(search, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    return found;
}

std::vector<std::string> names(const std::map<std::string, WIN32_FIND_DATAA>& found) {
    std::vector<std::string> out;
    for (const auto& [name, data] : found)
        out.push_back(name);
    return out;
}

TEST(FindFile, ListsTheFolderOfAWindowsPattern) {
    tlg::test::ScratchFolder scratch;
    const fs::path sxs = scratch.drive_c() / "windows" / "WinSxS";
    fs::create_directories(sxs / "x86_msvc_8.0.50727.762_x-ww");
    std::ofstream(sxs / "x86_msvc_8.0.50727.762_x-ww" / "msvcp80.dll") << "dll";
    std::ofstream(sxs / "Manifests") << "12345";
    std::ofstream(sxs / "a.txt") << "";
    std::ofstream(sxs / "\xC5\x82.txt") << ""; // "ł" on disk, 0xB3 in the listing

    const auto all = list("C:\\windows\\WinSxS\\*.*");
    EXPECT_EQ(names(all), (std::vector<std::string>{".", "..", "Manifests", "a.txt",
                                                    "x86_msvc_8.0.50727.762_x-ww", "\xB3.txt"}));
    EXPECT_EQ(all.at("x86_msvc_8.0.50727.762_x-ww").dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY,
              FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(all.at("Manifests").nFileSizeLow, 5u);
    EXPECT_EQ(all.at("Manifests").dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);

    EXPECT_EQ(names(list("C:/windows/WinSxS/?.TXT")),
              (std::vector<std::string>{"a.txt", "\xB3.txt"}));

    WIN32_FIND_DATAA data{};
    EXPECT_EQ(FindFirstFileA("C:\\windows\\WinSxS\\*.dll", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA("C:\\windows\\Missing\\*.*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST(FindFile, WildcardsMatchAsOnWindows) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "Manifests", true},
        {"*.*", "a.b.c", true},
        {"*", "", true},
        {"*.dll", "MSVCP80.DLL", true},
        {"*.dll", "a.dll.bak", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*a*b*", "xxaxxbxx", true},
        {"*a*b", "ab_a", false},
        {"x.*", "x", true},
        {"exact", "exact", true},
        {"exact", "exactly", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::find::wildcard_match(c.pattern, c.name), c.match)
            << c.pattern << " " << c.name;
}

} // namespace
