#include "files/file_access.h"

#include "support/permission_rules.h"
#include "support/scratch_folder.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

class FileAccess : public ::testing::Test {
protected:
    static void put(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static unsigned mode_of(const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
    // Everything below folder, so a test can see that nothing was left behind.
    static std::set<std::string> listing(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.insert(entry.path().string());
        return names;
    }

    tlg_test::ScratchFolder scratch;
    tlg_test::PermissionsApply permissions;
};

TEST_F(FileAccess, ReadWholeFileGivesTheBytesAndAZeroBehind) {
    put("empty", "");
    put("data", std::string("a\0b", 3));
    char* data = nullptr;
    int size = -1;
    ASSERT_EQ(ReadWholeFile("empty", &data, &size), 1);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(data[0], '\0');
    delete[] data;

    ASSERT_EQ(ReadWholeFile("data", &data, &size), 1);
    EXPECT_EQ(std::string(data, 4), std::string("a\0b\0", 4));
    EXPECT_EQ(size, 3);
    delete[] data;

    char marker = 'm';
    data = &marker;
    size = 7;
    EXPECT_EQ(ReadWholeFile("missing", &data, &size), 0);
    EXPECT_EQ(ReadWholeFile(".", &data, &size), 0); // a folder is no file
    EXPECT_EQ(data, &marker);
    EXPECT_EQ(size, 7);
}

TEST_F(FileAccess, WriteWholeFileMakesFoldersAndReplacesReadOnlyFiles) {
    ASSERT_EQ(WriteWholeFile("a\\b\\c.dll", "MZ", 2), 1);
    EXPECT_EQ(get("a/b/c.dll"), "MZ");
    EXPECT_EQ(mode_of("a/b/c.dll"), 0600u);
    EXPECT_EQ(mode_of("a/b"), 0700u);

    put("ro.dll", "old content");
    fs::permissions("ro.dll", fs::perms(0444));
    ASSERT_EQ(WriteWholeFile("ro.dll", "new", 3), 1);
    EXPECT_EQ(get("ro.dll"), "new");
    EXPECT_EQ(mode_of("ro.dll"), 0600u);

    ASSERT_EQ(WriteWholeFile("C:\\Program Files\\x\\empty", "", 0), 1);
    EXPECT_TRUE(fs::exists(scratch.drive_c() / "Program Files/x/empty"));
    EXPECT_EQ(fs::file_size(scratch.drive_c() / "Program Files/x/empty"), 0u);

    EXPECT_EQ(WriteWholeFile("Q:\\x.dll", "x", 1), 0);
    EXPECT_EQ(WriteWholeFile("f", nullptr, 1), 0);
    EXPECT_EQ(WriteWholeFile("f", "x", -1), 0);
}

TEST_F(FileAccess, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    fs::create_directory("locked");
    put("locked/tnmaster.dll", "old");
    fs::create_directory("target.dll"); // a folder cannot be replaced by a file
    const auto before = listing(scratch.root());

    fs::permissions("locked", fs::perms(0500));
    EXPECT_EQ(WriteWholeFile("locked\\tnmaster.dll", "new", 3), 0);
    fs::permissions("locked", fs::perms(0700));
    EXPECT_EQ(WriteWholeFile("target.dll", "new", 3), 0);

    // A disk that fills up half way.
    const std::string big(1 << 20, 'n');
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    small.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const int full =
        WriteWholeFile("locked\\tnmaster.dll", big.data(), static_cast<int>(big.size()));
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    EXPECT_EQ(full, 0);

    EXPECT_EQ(get("locked/tnmaster.dll"), "old");
    EXPECT_EQ(listing(scratch.root()), before);
}

TEST_F(FileAccess, ConcurrentWritersLeaveOneWholeVersion) {
    std::vector<std::thread> writers;
    std::vector<std::string> versions;
    for (char c : {'a', 'b', 'c', 'd'})
        versions.emplace_back(200 * 1024, c);
    for (const auto& v : versions)
        writers.emplace_back([&v] {
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(WriteWholeFile("shared.bin", v.data(), static_cast<int>(v.size())), 1);
        });
    for (auto& w : writers)
        w.join();
    const std::string result = get("shared.bin");
    EXPECT_NE(std::find(versions.begin(), versions.end(), result), versions.end());
    EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 1); // no temporary file
}

TEST_F(FileAccess, CreateFolderPathMakesEveryMissingFolder) {
    struct Case {
        std::string path;
        int result;
        std::string made; // a folder that must exist afterwards, below the scratch folder
    };
    const std::string c = scratch.drive_c().string();
    const Case cases[] = {
        {"C:\\a\\", 1, c + "/a"},
        {"C:\\a\\b\\c", 1, c + "/a/b/c"},
        {"sub\\dir", 1, "sub/dir"},
        {"sub/other\\x", 1, "sub/other/x"},
        {"\\" + scratch.work().string().substr(1) + "\\rooted", 1, "rooted"},
        {"C:", 1, ""},
        {"", 1, ""},
        {"Q:\\x", 0, ""},
        {"\\\\server\\share", 0, ""},
        {"file.txt\\x", 0, ""}, // a file in the way
        {"a\\\\b", 0, ""},
    };
    put("file.txt", "x");
    const fs::path cwd = fs::current_path();
    for (const auto& k : cases) {
        EXPECT_EQ(CreateFolderPath(k.path.c_str()), k.result) << k.path;
        if (!k.made.empty()) {
            EXPECT_TRUE(fs::is_directory(k.made)) << k.path;
        }
        EXPECT_EQ(fs::current_path(), cwd) << k.path;
    }
    EXPECT_EQ(CreateFolderPath(nullptr), 1);
    EXPECT_FALSE(fs::exists("a"));

    fs::create_directory("locked");
    fs::permissions("locked", fs::perms(0500));
    EXPECT_EQ(CreateFolderPath("locked\\x"), 0);
}

TEST_F(FileAccess, CreateFolderPathRefusesPathsBeyond299Characters) {
    std::string path;
    while (path.size() < 296)
        path += "d\\";
    path += "abc"; // 299 characters
    ASSERT_EQ(path.size(), 299u);
    EXPECT_EQ(CreateFolderPath(path.c_str()), 1);
    fs::remove_all("d");
    EXPECT_EQ(CreateFolderPath((path + "c").c_str()), 0);
    EXPECT_FALSE(fs::exists("d")); // refused before anything was made
}

} // namespace
