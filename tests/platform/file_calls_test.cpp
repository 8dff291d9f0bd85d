#include "win32/crt.h"
#include "win32/files.h"

#include "support/permission_rules.h"
#include "support/scratch_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

class FileCalls : public ::testing::Test {
protected:
    FileCalls() { old_mask_ = ::umask(0); } // creation modes must not rely on the umask
    ~FileCalls() override { ::umask(old_mask_); }

    // Follows links, so for a link this is the target's mode. A missing file gives 0, because st
    // starts zeroed and the result of stat is not looked at.
    static unsigned mode_of(const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
    // Replaces the content of an existing file but leaves its mode alone. The stream is a
    // temporary, so the text is on disk when the statement ends.
    static void put(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    // "Z:\..." for an absolute Linux path.
    static std::string windows_form(const fs::path& p) {
        std::string text = "Z:" + p.string();
        std::replace(text.begin(), text.end(), '/', '\\');
        return text;
    }
    // A file that cannot be opened reads as "", so an empty result alone does not prove that the
    // file exists.
    static std::string get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    tlg_test::ScratchFolder scratch;
    tlg_test::PermissionsApply permissions;
    mode_t old_mask_;
};

TEST_F(FileCalls, OpenCreatesForTheOwnerAloneAndFollowsTheFlags) {
    int fd = _open("new.bin", _O_CREAT | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
    ASSERT_NE(fd, -1);
    EXPECT_EQ(_write(fd, "abcdef", 6), 6);
    EXPECT_EQ(_close(fd), 0);
    EXPECT_EQ(mode_of("new.bin"), 0600u);

    // Created read-only, yet the descriptor of the creating open writes.
    fd = _open("ro.bin", _O_CREAT | _O_WRONLY, _S_IREAD);
    ASSERT_NE(fd, -1);
    EXPECT_EQ(_write(fd, "x", 1), 1);
    _close(fd);
    EXPECT_EQ(mode_of("ro.bin"), 0400u);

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
        {"Q:\\x", _O_RDONLY, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& r : refused) {
        SetLastError(0);
        EXPECT_EQ(_open(r.name, r.flags, _S_IREAD | _S_IWRITE), -1) << r.name;
        EXPECT_EQ(GetLastError(), r.error) << r.name;
    }
    EXPECT_EQ(get("ro.bin"), "x");
}

TEST_F(FileCalls, ReadWriteAndLengthByDescriptor) {
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    put("data.bin", std::string("a\0b\r\nc", 6));
    const int fd = _open(windows_form(scratch.work() / "data.bin").c_str(), _O_RDONLY | _O_BINARY);
    ASSERT_NE(fd, -1);
    // The "\r\n" counts as two bytes and is read back as two, since _O_BINARY turns off line end
    // translation.
    EXPECT_EQ(_filelength(fd), 6);
    char buffer[16] = {};
    EXPECT_EQ(_read(fd, buffer, 4), 4);
    EXPECT_EQ(_read(fd, buffer + 4, 10), 2); // stops at the end
    EXPECT_EQ(std::string(buffer, 6), std::string("a\0b\r\nc", 6));
    // At the end of the file a read gives 0, which is not an error; the closed descriptor below
    // gives -1.
    EXPECT_EQ(_read(fd, buffer, 10), 0);
    EXPECT_EQ(_close(fd), 0);
    EXPECT_EQ(_read(fd, buffer, 1), -1);
    EXPECT_EQ(_filelength(fd), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileCalls, AttributesAndTheReadOnlyFlag) {
    put("f.txt", "x");
    // Group write is on at the start, which shows that the flag is not simply undone: setting it
    // takes 0664 to 0444, and clearing it adds only 0200, giving 0644.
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
    // An unknown drive is a path that cannot be found, while a missing name in a known folder is a
    // file that cannot be found.
    EXPECT_EQ(GetFileAttributesA("Q:\\"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(_chmod("missing", _S_IREAD), -1);
}

TEST_F(FileCalls, FoldersAndTheCurrentDirectory) {
    ASSERT_EQ(_mkdir("sub"), 0);
    EXPECT_EQ(mode_of("sub"), 0700u);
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

    // Without MOVEFILE_REPLACE_EXISTING an existing target is an error, even when it is writable.
    EXPECT_FALSE(MoveFileExA("a", "b", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The flag allows replacing a file but does not override the target's read-only state, nor
    // does it let a file take the place of a folder.
    EXPECT_FALSE(MoveFileExA("a", "ro", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(MoveFileExA("a", "dir", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(get("ro"), "R");

    // Works only because the three refused moves above left "a" where it was.
    EXPECT_TRUE(MoveFileExA("a", "b", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(get("b"), "A");
    EXPECT_FALSE(fs::exists("a"));
    EXPECT_TRUE(MoveFileExA("b", "dir\\c", 0));
    EXPECT_EQ(get("dir/c"), "A");

    EXPECT_TRUE(DeleteFileA("dir\\c"));
    EXPECT_FALSE(fs::exists("dir/c"));
    EXPECT_FALSE(DeleteFileA("dir"));
}

TEST_F(FileCalls, TempFileNamesAreNewFilesThatNeverMeet) {
    fs::create_directory("t");
    std::vector<std::set<std::string>> names(4);
    std::vector<std::thread> threads;
    for (auto& mine : names)
        threads.emplace_back([&mine] {
            for (int i = 0; i < 100; ++i) {
                char name[MAX_PATH];
                if (GetTempFileNameA("t", "tlgx", 0, name)) mine.insert(name);
            }
        });
    for (auto& t : threads)
        t.join();
    std::set<std::string> all;
    for (const auto& mine : names)
        all.insert(mine.begin(), mine.end());
    EXPECT_EQ(all.size(), 400u);
    EXPECT_EQ(std::distance(fs::directory_iterator("t"), {}), 400);

    const std::string one = *all.begin();
    EXPECT_EQ(one.substr(0, 5), "t\\tlg");
    EXPECT_EQ(one.substr(one.size() - 4), ".TMP");
    EXPECT_EQ(mode_of("t/" + one.substr(2)), 0600u);
    EXPECT_EQ(fs::file_size("t/" + one.substr(2)), 0u);

    char name[MAX_PATH];
    EXPECT_EQ(GetTempFileNameA("t\\", "ab", 0x1F, name), 0x1Fu);
    EXPECT_STREQ(name, "t\\ab1F.TMP");
    EXPECT_EQ(GetTempFileNameA(std::string(250, 'd').c_str(), "tlg", 0, name), 0u);
    EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(GetTempFileNameA("missing", "tlg", 0, name), 0u);
}

} // namespace
