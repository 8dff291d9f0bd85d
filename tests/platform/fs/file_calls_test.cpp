#include "win32/crt.h"
#include "win32/files.h"

#include "tests/support/file_bytes.h"
#include "tests/support/named_pipe.h"
#include "tests/support/permission_rules.h"
#include "tests/support/scratch_folder.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class FileCalls : public ::testing::Test {
protected:
    FileCalls() { old_mask_ = ::umask(022); } // the usual umask, whatever the caller's
    ~FileCalls() override { ::umask(old_mask_); }

    static unsigned mode_of(const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
    static void put(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    // "Z:\..." for an absolute Linux path.
    static std::string windows_form(const fs::path& p) {
        std::string text = "Z:" + p.string();
        std::replace(text.begin(), text.end(), '/', '\\');
        return text;
    }
    static std::string get(const fs::path& p) { return tlg::test::ReadFile(p); }

    tlg::test::ScratchFolder scratch;
    tlg::test::PermissionsApply permissions;
    mode_t old_mask_;
};

TEST_F(FileCalls, OpenCreatesWithTheUsualModeAndFollowsTheFlags) {
    int fd = _open("new.bin", _O_CREAT | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
    ASSERT_NE(fd, -1);
    EXPECT_EQ(_write(fd, "abcdef", 6), 6);
    EXPECT_EQ(_close(fd), 0);
    EXPECT_EQ(mode_of("new.bin"), 0644u);

    // Created read-only, yet the descriptor of the creating open writes.
    fd = _open("ro.bin", _O_CREAT | _O_WRONLY, _S_IREAD);
    ASSERT_NE(fd, -1);
    EXPECT_EQ(_write(fd, "x", 1), 1);
    _close(fd);
    EXPECT_EQ(mode_of("ro.bin"), 0444u);

    fd = _open("new.bin", _O_WRONLY | _O_APPEND);
    EXPECT_EQ(_write(fd, "gh", 2), 2);
    _close(fd);
    EXPECT_EQ(get("new.bin"), "abcdefgh");

    fd = _open("new.bin", _O_RDWR | _O_CREAT | _O_TRUNC, _S_IREAD | _S_IWRITE);
    _close(fd);
    EXPECT_EQ(get("new.bin"), "");

    struct Refused {
        const char* name;
        int flags;
        DWORD error;
    };
    fs::create_directory("folder");
    const Refused refused[] = {
        {"new.bin", _O_CREAT | _O_EXCL | _O_WRONLY, ERROR_ALREADY_EXISTS},
        {"missing.bin", _O_RDONLY, ERROR_FILE_NOT_FOUND},
        {"ro.bin", _O_WRONLY, ERROR_ACCESS_DENIED}, // read-only binds root too
        {"ro.bin", _O_RDWR | _O_TRUNC, ERROR_ACCESS_DENIED},
        {"folder", _O_RDONLY, ERROR_ACCESS_DENIED},
        {"/dev/null", _O_RDONLY, ERROR_ACCESS_DENIED}, // only regular files
        {"/dev/null", _O_WRONLY | _O_CREAT | _O_TRUNC, ERROR_ACCESS_DENIED},
        {"Q:\\x", _O_RDONLY, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& r : refused) {
        SetLastError(0);
        EXPECT_EQ(_open(r.name, r.flags, _S_IREAD | _S_IWRITE), -1) << r.name;
        EXPECT_EQ(GetLastError(), r.error) << r.name;
    }
    EXPECT_EQ(get("ro.bin"), "x");
}

// New files and folders get what the umask leaves; _S_IPRIVATE keeps group and others out.
TEST_F(FileCalls, CreationModesFollowTheUmask) {
    struct Case {
        mode_t mask;
        int permission;
        unsigned file, folder;
    };
    const Case cases[] = {
        {022, _S_IREAD | _S_IWRITE, 0644, 0755},
        {002, _S_IREAD | _S_IWRITE, 0664, 0775},
        {077, _S_IREAD | _S_IWRITE, 0600, 0700},
        {000, _S_IREAD | _S_IWRITE | _S_IPRIVATE, 0600, 0777},
        {022, _S_IREAD | _S_IPRIVATE, 0400, 0755},
    };
    int n = 0;
    for (const Case& c : cases) {
        ::umask(c.mask);
        const std::string file = "f" + std::to_string(n), folder = "d" + std::to_string(n++);
        const int fd = _open(file.c_str(), _O_CREAT | _O_WRONLY, c.permission);
        ASSERT_NE(fd, -1);
        _close(fd);
        ASSERT_EQ(_mkdir(folder.c_str()), 0);
        EXPECT_EQ(mode_of(file), c.file) << "umask " << c.mask << " permission " << c.permission;
        EXPECT_EQ(mode_of(folder), c.folder) << "umask " << c.mask;
    }
}

// Opening never waits: a pipe with nobody at its other end is refused at once, as every other
// file that is not a regular one. (An open that waited would be freed after two seconds and
// succeed.)
TEST_F(FileCalls, OpenRefusesAPipeWithoutWaiting) {
    const tlg::test::NamedPipe pipe("pipe");
    ASSERT_TRUE(pipe.made());
    for (const int flags : {_O_RDONLY, _O_RDWR, _O_WRONLY}) {
        const int fd = _open("pipe", flags);
        EXPECT_EQ(fd, -1) << flags;
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << flags;
        if (fd != -1) _close(fd);
    }
}

TEST_F(FileCalls, ReadWriteAndLengthByDescriptor) {
    put("data.bin", std::string("a\0b\r\nc", 6));
    const int fd = _open(windows_form(scratch.work() / "data.bin").c_str(), _O_RDONLY | _O_BINARY);
    ASSERT_NE(fd, -1);
    EXPECT_EQ(_filelength(fd), 6);
    char buffer[16] = {};
    EXPECT_EQ(_read(fd, buffer, 4), 4);
    EXPECT_EQ(_read(fd, buffer + 4, 10), 2); // stops at the end
    EXPECT_EQ(std::string(buffer, 6), std::string("a\0b\r\nc", 6));
    EXPECT_EQ(_read(fd, buffer, 10), 0);
    EXPECT_EQ(_close(fd), 0);
    EXPECT_EQ(_read(fd, buffer, 1), -1);
    EXPECT_EQ(_filelength(fd), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileCalls, AttributesAndTheReadOnlyFlag) {
    put("f.txt", "x");
    fs::permissions("f.txt", fs::perms(0664));
    EXPECT_EQ(GetFileAttributesA("f.txt"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(_chmod("f.txt", _S_IREAD), 0);
    EXPECT_EQ(mode_of("f.txt"), 0444u); // nobody may write
    EXPECT_EQ(GetFileAttributesA("f.txt"), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(_chmod("f.txt", _S_IREAD | _S_IWRITE), 0);
    EXPECT_EQ(mode_of("f.txt"), 0644u); // only the owner gets write back

    EXPECT_EQ(GetFileAttributesA("Z:\\"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("C:\\"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("missing"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA("Q:\\"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(_chmod("missing", _S_IREAD), -1);
}

// The read-only flag is the name's own: a link to a read-only file is not read-only, and
// neither _chmod nor a replacing move ever reaches through it.
TEST_F(FileCalls, LinksHaveNoReadOnlyFlagOfTheirOwn) {
    fs::create_directory(scratch.root() / "outside");
    const fs::path target = scratch.root() / "outside" / "lib.so";
    put(target, "theirs");
    fs::permissions(target, fs::perms(0444));
    fs::create_symlink(target, "lib.so");
    fs::create_directory_symlink(scratch.root() / "outside", "folder");

    EXPECT_EQ(GetFileAttributesA("lib.so"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesA("folder"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("folder\\lib.so"), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(_chmod("lib.so", _S_IREAD | _S_IWRITE), -1);
    EXPECT_EQ(_chmod("lib.so", _S_IREAD), -1);
    EXPECT_EQ(mode_of(target), 0444u);

    put("new", "ours");
    EXPECT_TRUE(MoveFileExA("new", "lib.so", MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(fs::is_symlink("lib.so"));
    EXPECT_EQ(get("lib.so"), "ours");
    EXPECT_EQ(get(target), "theirs");
    EXPECT_EQ(mode_of(target), 0444u);
}

TEST_F(FileCalls, FoldersAndTheCurrentDirectory) {
    ASSERT_EQ(_mkdir("sub"), 0);
    EXPECT_EQ(mode_of("sub"), 0755u);
    EXPECT_EQ(_mkdir("sub"), -1);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(_mkdir("Q:\\sub"), -1);

    ASSERT_EQ(_chdir("sub"), 0);
    char cwd[500];
    ASSERT_EQ(getcwd(cwd, 500), cwd);
    const std::string expected = windows_form(scratch.work() / "sub");
    EXPECT_EQ(std::string(cwd), expected);
    EXPECT_EQ(getcwd(cwd, static_cast<int>(expected.size())), nullptr); // no room for the zero
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_NE(getcwd(cwd, static_cast<int>(expected.size()) + 1), nullptr);

    ASSERT_EQ(_chdir("C:\\"), 0);
    EXPECT_STREQ(getcwd(cwd, 500), "C:\\");
    EXPECT_EQ(_chdir("Q:\\"), -1);
    EXPECT_STREQ(getcwd(cwd, 500), "C:\\");

    ASSERT_EQ(_chdir(expected.c_str()), 0);
    put("f", "x");
    EXPECT_EQ(_rmdir((expected).c_str()), -1);
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    ASSERT_EQ(_chdir(".."), 0);
    fs::remove("sub/f");
    EXPECT_EQ(_rmdir("sub"), 0);
    EXPECT_FALSE(fs::exists("sub"));
}

TEST_F(FileCalls, DeleteAndMove) {
    put("a", "A");
    put("b", "B");
    put("ro", "R");
    fs::permissions("ro", fs::perms(0400));
    fs::create_directory("dir");

    EXPECT_FALSE(DeleteFileA("ro"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileA("missing"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    EXPECT_FALSE(MoveFileExA("a", "b", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(MoveFileExA("a", "ro", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(MoveFileExA("a", "dir", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(get("ro"), "R");

    EXPECT_TRUE(MoveFileExA("a", "b", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(get("b"), "A");
    EXPECT_FALSE(fs::exists("a"));
    EXPECT_TRUE(MoveFileExA("b", "dir\\c", 0));
    EXPECT_EQ(get("dir/c"), "A");

    EXPECT_TRUE(DeleteFileA("dir\\c"));
    EXPECT_FALSE(fs::exists("dir/c"));
    EXPECT_FALSE(DeleteFileA("dir"));
}

// The replacement takes the name and the permissions of the file it replaces.
TEST_F(FileCalls, ReplaceFileKeepsTheReplacedFilesPermissions) {
    for (const unsigned mode : {0755u, 0640u, 0604u, 0700u}) {
        put("old", "old");
        fs::permissions("old", fs::perms(mode));
        put("new", "new");
        fs::permissions("new", fs::perms(0600));
        EXPECT_TRUE(ReplaceFileA("old", "new", nullptr, 0, nullptr, nullptr)) << mode;
        EXPECT_EQ(mode_of("old"), mode);
        EXPECT_EQ(get("old"), "new");
        EXPECT_FALSE(fs::exists("new"));
    }

    struct Refused {
        const char* replaced;
        const char* backup;
        DWORD error;
    };
    put("ro", "R");
    fs::permissions("ro", fs::perms(0444));
    fs::create_directory("dir");
    const Refused refused[] = {
        {"missing", nullptr, ERROR_FILE_NOT_FOUND},
        {"ro", nullptr, ERROR_ACCESS_DENIED},
        {"dir", nullptr, ERROR_ACCESS_DENIED},
        {"old", "old.bak", ERROR_INVALID_PARAMETER},
    };
    put("new", "new");
    for (const Refused& r : refused) {
        EXPECT_FALSE(ReplaceFileA(r.replaced, "new", r.backup, 0, nullptr, nullptr)) << r.replaced;
        EXPECT_EQ(GetLastError(), r.error) << r.replaced;
    }
    EXPECT_EQ(get("ro"), "R");
    EXPECT_EQ(get("new"), "new");

    // A link is replaced by the file, which keeps its own permissions; the link's target is
    // left as it was.
    put(scratch.root() / "target", "theirs");
    fs::permissions(scratch.root() / "target", fs::perms(0700));
    fs::create_symlink(scratch.root() / "target", "link");
    fs::permissions("new", fs::perms(0640));
    EXPECT_TRUE(ReplaceFileA("link", "new", nullptr, 0, nullptr, nullptr));
    EXPECT_FALSE(fs::is_symlink("link"));
    EXPECT_EQ(mode_of("link"), 0640u);
    EXPECT_EQ(get(scratch.root() / "target"), "theirs");
    EXPECT_EQ(mode_of(scratch.root() / "target"), 0700u);
}

// DeleteOwnFileA deletes only a regular file of the caller's, never through a link.
TEST_F(FileCalls, DeleteOwnFileTakesOnlyTheCallersRegularFiles) {
    fs::create_directories(scratch.root() / "outside" / "deep");
    put(scratch.root() / "outside" / "f", "theirs");
    put(scratch.root() / "outside" / "deep" / "f", "theirs");
    fs::create_directory_symlink(scratch.root() / "outside", "linked");
    fs::create_directory("real");
    fs::create_directory_symlink(scratch.root() / "outside" / "deep", "real/linked");
    fs::create_symlink(scratch.root() / "outside" / "f", "link");
    put("mine", "m");
    put("ro", "r");
    fs::permissions("ro", fs::perms(0444));
    fs::create_directory("dir");
    put("stranger", "s");
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
        ASSERT_EQ(::chown("stranger", 65534, 65534), 0);
    }

    struct Case {
        const char* name;
        DWORD error;
    };
    const Case refused[] = {
        {"link", ERROR_ACCESS_DENIED},
        {"linked\\f", ERROR_PATH_NOT_FOUND},
        {"real\\linked\\f", ERROR_PATH_NOT_FOUND},
        {"ro", ERROR_ACCESS_DENIED},
        {"dir", ERROR_ACCESS_DENIED},
        {"missing", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(DeleteOwnFileA(c.name)) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    if (as_root) {
        EXPECT_FALSE(DeleteOwnFileA("stranger"));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_TRUE(fs::exists("stranger"));
    }
    EXPECT_TRUE(fs::is_symlink("link"));
    EXPECT_EQ(get(scratch.root() / "outside" / "f"), "theirs");
    EXPECT_EQ(get(scratch.root() / "outside" / "deep" / "f"), "theirs");

    EXPECT_TRUE(DeleteOwnFileA("mine"));
    EXPECT_FALSE(fs::exists("mine"));
    put("real/f", "m");
    EXPECT_TRUE(DeleteOwnFileA("real\\f"));
    EXPECT_FALSE(fs::exists("real/f"));
}

TEST(RandS, GivesNumbersFromTheKernel) {
    EXPECT_EQ(rand_s(nullptr), EINVAL);
    std::set<unsigned> seen;
    for (int i = 0; i < 16; ++i) {
        unsigned value = 0;
        ASSERT_EQ(rand_s(&value), 0);
        seen.insert(value);
    }
    EXPECT_GT(seen.size(), 14u); // two equal draws in 16 happen once in some 10^7 runs
}

} // namespace
