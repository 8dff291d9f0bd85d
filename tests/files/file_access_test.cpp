#include "files/file_access.h"
#include "files/temp_file.h"
#include "win32/crt.h"

#include "tests/support/file_bytes.h"
#include "tests/support/named_pipe.h"
#include "tests/support/permission_rules.h"
#include "tests/support/scratch_folder.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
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
    static std::string get(const fs::path& p) { return tlg::test::ReadFile(p); }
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

    tlg::test::ScratchFolder scratch;
    tlg::test::PermissionsApply permissions;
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
    EXPECT_EQ(ReadWholeFile(".", &data, &size), 0);         // a folder is no file
    EXPECT_EQ(ReadWholeFile("/dev/zero", &data, &size), 0); // nor is a device
    EXPECT_EQ(data, &marker);
    EXPECT_EQ(size, 7);
}

// A pipe under a name the update reads (a manifest can name one) is refused at once. (A read
// that waited would be freed after two seconds and give an empty file.)
TEST_F(FileAccess, ReadWholeFileRefusesAPipeWithoutWaiting) {
    const tlg::test::NamedPipe pipe("tnmaster.dll");
    ASSERT_TRUE(pipe.made());
    char* data = nullptr;
    int size = -1;
    EXPECT_EQ(ReadWholeFile("tnmaster.dll", &data, &size), 0);
    if (data) delete[] data;
}

TEST_F(FileAccess, WriteWholeFileMakesFoldersAndReplacesReadOnlyFiles) {
    ASSERT_EQ(WriteWholeFile("a\\b\\c.dll", "MZ", 2), 1);
    EXPECT_EQ(get("a/b/c.dll"), "MZ");

    put("ro.dll", "old content");
    fs::permissions("ro.dll", fs::perms(0444));
    ASSERT_EQ(WriteWholeFile("ro.dll", "new", 3), 1);
    EXPECT_EQ(get("ro.dll"), "new");
    EXPECT_EQ(mode_of("ro.dll"), 0644u); // the flag is cleared, the rest kept

    ASSERT_EQ(WriteWholeFile("C:\\Program Files\\x\\empty", "", 0), 1);
    EXPECT_TRUE(fs::exists(scratch.drive_c() / "Program Files/x/empty"));
    EXPECT_EQ(fs::file_size(scratch.drive_c() / "Program Files/x/empty"), 0u);

    EXPECT_EQ(WriteWholeFile("Q:\\x.dll", "x", 1), 0);
    EXPECT_EQ(WriteWholeFile("f", nullptr, 1), 0);
    EXPECT_EQ(WriteWholeFile("f", "x", -1), 0);
}

// A replaced file keeps its permissions, so its readers keep their access and programs their
// execute bits; a new file or folder gets what the umask leaves; a new private file is the
// user's alone, while one that exists keeps the access its owner gave it.
TEST_F(FileAccess, ReplacedFilesKeepTheirModeNewOnesFollowTheUmask) {
    struct Case {
        const char* name;
        int existing; // mode of the file already there, -1 for none
        mode_t mask;
        bool secret;
        unsigned expected;
    };
    const Case cases[] = {
        {"run.sh", 0755, 077, false, 0755},    {"shared.dll", 0644, 077, false, 0644},
        {"group.dat", 0640, 022, false, 0640}, {"mine.dat", 0600, 000, false, 0600},
        {"new.dll", -1, 022, false, 0644},     {"new2.dll", -1, 002, false, 0664},
        {"new3.dll", -1, 077, false, 0600},    {"TovoLiteGuard.cfg", -1, 000, true, 0600},
        {"shared.cfg", 0644, 022, true, 0644},
    };
    const mode_t old_mask = ::umask(0);
    for (const Case& c : cases) {
        if (c.existing >= 0) {
            put(c.name, "old");
            fs::permissions(c.name, fs::perms(c.existing));
        }
        ::umask(c.mask);
        const int written =
            c.secret ? WritePrivateFile(c.name, "new", 3) : WriteWholeFile(c.name, "new", 3);
        EXPECT_EQ(written, 1) << c.name;
        EXPECT_EQ(get(c.name), "new") << c.name;
        EXPECT_EQ(mode_of(c.name), c.expected) << c.name;
    }
    ::umask(022);
    ASSERT_EQ(WriteWholeFile("x\\y\\z.dll", "MZ", 2), 1);
    EXPECT_EQ(mode_of("x/y"), 0755u);
    EXPECT_EQ(mode_of("x/y/z.dll"), 0644u);
    ::umask(old_mask);
}

// Clearing the read-only flag acts on the name in the folder: a link to a read-only file
// elsewhere is replaced by the new file, and the file it pointed to keeps its mode and bytes.
TEST_F(FileAccess, WriteWholeFileNeverChangesAFileThroughALink) {
    const fs::path outside = scratch.root() / "outside.so";
    put(outside, "theirs");
    fs::permissions(outside, fs::perms(0444));
    fs::create_symlink(outside, "lib.so");
    ASSERT_EQ(WriteWholeFile("lib.so", "ours", 4), 1);
    EXPECT_FALSE(fs::is_symlink("lib.so"));
    EXPECT_EQ(get("lib.so"), "ours");
    EXPECT_EQ(get(outside), "theirs");
    EXPECT_EQ(mode_of(outside), 0444u);
}

// Temporary names cannot be used up: a folder holding every name of a 16-bit counter still
// takes a write. (The folder lies in memory where there is such a file system: 65,535 folders
// on a disk take long to make and remove.)
TEST_F(FileAccess, TemporaryNamesCannotBeUsedUp) {
    const fs::path memory = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : scratch.root();
    std::string pattern = (memory / "tlg-names-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    char name[16];
    for (unsigned number = 1; number <= 0xFFFF; ++number) {
        std::snprintf(name, sizeof name, "tlg%X.TMP", number);
        ASSERT_EQ(::mkdirat(dir, name, 0755), 0);
    }
    ::close(dir);
    // Named the Windows way, as the update names its files.
    std::string target = "Z:" + folder.string() + "\\tnmaster.dll";
    std::replace(target.begin(), target.end(), '/', '\\');
    EXPECT_EQ(WriteWholeFile(target.c_str(), "MZ", 2), 1);
    EXPECT_EQ(get(folder / "tnmaster.dll"), "MZ");
    fs::remove_all(folder);
}

TEST_F(FileAccess, TemporaryFilesAreNewAndNamedAtRandom) {
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        std::string name;
        const int fd = CreateTempFile("", _S_IREAD | _S_IWRITE, name);
        ASSERT_NE(fd, -1);
        EXPECT_EQ(_write(fd, "x", 1), 1);
        _close(fd);
        EXPECT_TRUE(IsTempFileName(name.c_str())) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 50u);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 50);

    std::string name;
    fs::create_directory("sub");
    const int fd = CreateTempFile("sub", _S_IREAD | _S_IWRITE | _S_IPRIVATE, name);
    ASSERT_NE(fd, -1);
    _close(fd);
    EXPECT_EQ(name.substr(0, 4), "sub\\");
    EXPECT_EQ(mode_of("sub/" + name.substr(4)), 0600u);
    EXPECT_EQ(CreateTempFile("missing", _S_IREAD | _S_IWRITE, name), -1);
    // A Linux path keeps "/" between the folder and the name ("\" is a character there).
    const std::string linux_folder = fs::absolute("sub").string();
    const int in_linux_folder = CreateTempFile(linux_folder, _S_IREAD | _S_IWRITE, name);
    ASSERT_NE(in_linux_folder, -1);
    _close(in_linux_folder);
    EXPECT_EQ(name.substr(0, linux_folder.size() + 1), linux_folder + "/");
    EXPECT_TRUE(fs::exists(name));

    for (const char* other :
         {"tlg1.TMP", "tlgFFFF.TMP", "tlg0123456789abcdef.TMP", "tlg0123456789ABCDE.TMP",
          "tlg0123456789ABCDEF0.TMP", "tlg0123456789ABCDEF.tmp", "xlg0123456789ABCDEF.TMP"})
        EXPECT_FALSE(IsTempFileName(other)) << other;
    EXPECT_TRUE(IsTempFileName("tlg0123456789ABCDEF.TMP"));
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
