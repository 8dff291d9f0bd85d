/*
 * Runs small shell scripts named as .exe files through ShellExecuteExA and checks what the started
 * program sees and what the caller gets back. Each test writes its programs into a scratch folder,
 * fills the call's structure with open_info, and then waits on the process handle or polls the
 * program's output file. Failed starts are checked by their error codes, and a successful start
 * that asked for a handle must close it.
 */
#include "win32/shell.h"
#include "win32/synch.h"

#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The unnamed stream is closed at the end of its statement, so the text is on file before the
// permissions change and before the program is started.
void write_file(const fs::path& path, const std::string& text, fs::perms perms) {
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, perms);
}

std::string read_file(const fs::path& path) {
    return tlg::test::ReadFile(path);
}

// Asks for a process handle, which the caller must close, and for no error dialogs. The structure
// keeps the pointers as given, so the strings must outlive the call.
SHELLEXECUTEINFOA open_info(const char* file, const char* parameters, const char* directory) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "open";
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = directory;
    info.nShow = SW_SHOWNORMAL;
    return info;
}

// A program that records its working directory and each argument on a line of its own.
const char* const kRecorder =
    "#!/bin/sh\npwd > \"$0.out\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.out\"; done\n";

TEST(ShellExecute, RunsAnExeWithWindowsParametersAndNoShell) {
    tlg::test::ScratchFolder scratch;
    fs::create_directory("sub");
    // Copied without its execute bit, as a downloaded file is.
    write_file("sub/tlgupd.exe", kRecorder, fs::perms::owner_read | fs::perms::owner_write);

    // The file is found from the current directory, not from lpDirectory, which would make it
    // sub/sub/tlgupd.exe. The $(touch...) text has no blank and so stays one argument; a shell
    // would have run it and created pwned.
    SHELLEXECUTEINFOA info =
        open_info("sub\\tlgupd.exe", R"(/nocopy "two words" $(touch${IFS}pwned) a\"b ;id)", "sub");
    ASSERT_TRUE(ShellExecuteExA(&info));
    // By Win32 convention a value above 32 means success, and lower ones are error codes.
    EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(info.hProcess));

    EXPECT_EQ(read_file("sub/tlgupd.exe.out"),
              fs::canonical("sub").string() +
                  "\n/nocopy\ntwo words\n$(touch${IFS}pwned)\na\"b\n;id\n");
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists("sub/pwned"));
    // The file was written without an execute bit, so the call itself must have added it.
    EXPECT_NE(fs::status("sub/tlgupd.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST(ShellExecute, ABareNameRunsFromTheCurrentDirectoryWithoutAHandle) {
    tlg::test::ScratchFolder scratch;
    write_file("tovoliteguard.exe", kRecorder, fs::perms::owner_all);
    SHELLEXECUTEINFOA info = open_info("tovoliteguard.exe", "/noupdate", nullptr);
    info.fMask = SEE_MASK_FLAG_NO_UI;
    ASSERT_TRUE(ShellExecuteExA(&info));
    EXPECT_EQ(info.hProcess, nullptr);
    // With no handle to wait on, the test polls for up to 500 * 10 ms, about 5 seconds. It looks
    // for the argument because the script writes its working directory first.
    for (int i = 0;
         i < 500 && read_file("tovoliteguard.exe.out").find("/noupdate") == std::string::npos; ++i)
        Sleep(10);
    EXPECT_EQ(read_file("tovoliteguard.exe.out"), fs::current_path().string() + "\n/noupdate\n");
}

TEST(ShellExecute, FailuresAreReportedByTheCall) {
    tlg::test::ScratchFolder scratch;
    write_file("notes.txt", "text", fs::perms::owner_read | fs::perms::owner_write);
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    write_file("windows.exe", std::string("MZ\x90\0\3\0\0\0", 8),
               fs::perms::owner_read | fs::perms::owner_write);
    // This file exists, but starting it fails because its interpreter does not, and that too is
    // reported as a file not found.
    write_file("broken.exe", "#!/nonexistent/interpreter\n", fs::perms::owner_all);
    write_file("ok.exe", "#!/bin/sh\n", fs::perms::owner_all);
    struct Case {
        const char* file;
        const char* directory;
        const char* verb;
        DWORD error;
        INT_PTR shell_code;
    };
    // The last error and the code in hInstApp are separate results: a missing working folder gives
    // ERROR_DIRECTORY in one and SE_ERR_PNF in the other.
    const Case cases[] = {
        {"missing.exe", nullptr, "open", ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {"Q:\\x.exe", nullptr, "open", ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {"notes.txt", nullptr, "open", ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
        {"windows.exe", nullptr, "open", ERROR_BAD_EXE_FORMAT, SE_ERR_BADFORMAT},
        {"broken.exe", nullptr, "open", ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {"ok.exe", "no-such-folder", "open", ERROR_DIRECTORY, SE_ERR_PNF},
        {"ok.exe", nullptr, "print", ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
    };
    for (const Case& c : cases) {
        SHELLEXECUTEINFOA info = open_info(c.file, "", c.directory);
        info.lpVerb = c.verb;
        EXPECT_FALSE(ShellExecuteExA(&info)) << c.file;
        EXPECT_EQ(GetLastError(), c.error) << c.file;
        EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), c.shell_code) << c.file;
        EXPECT_EQ(info.hProcess, nullptr);
    }
}

// A started program gets the standard streams and nothing else, even a descriptor that someone
// in this process left inheritable (a library's, a connection's).
TEST(ShellExecute, TheProgramInheritsOnlyTheStandardStreams) {
    tlg::test::ScratchFolder scratch;
    const int plain = ::open("/dev/null", O_RDONLY);
    // F_DUPFD takes the lowest free number from 100 up and leaves close-on-exec off, so a leak
    // would show as a line of its own.
    const int inheritable = ::fcntl(plain, F_DUPFD, 100);
    ASSERT_GE(inheritable, 100);
    ASSERT_FALSE(::fcntl(inheritable, F_GETFD) & FD_CLOEXEC);

    // ls lists its own descriptors: the three streams and the one it reads the list with.
    SHELLEXECUTEINFOA info = open_info("/bin/sh", "-c \"ls /proc/self/fd > fds\"", ".");
    ASSERT_TRUE(ShellExecuteExA(&info));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(info.hProcess);
    ::close(inheritable);
    ::close(plain);
    // Descriptor 3 is the one ls opens for the listing. A leaked 3 would push it to a higher
    // number, and a leaked 100 would add a line.
    EXPECT_EQ(read_file("fds"), "0\n1\n2\n3\n");
}

TEST(ShellExecute, WaitTimesOutThenSeesTheEnd) {
    tlg::test::ScratchFolder scratch;
    write_file("slow.exe", "#!/bin/sh\nsleep 0.3\n", fs::perms::owner_all);
    SHELLEXECUTEINFOA info = open_info("slow.exe", "", "");
    ASSERT_TRUE(ShellExecuteExA(&info));
    const auto start = std::chrono::steady_clock::now();
    // The script sleeps for 300 ms, so a 50 ms wait ends first. The clock check below shows that
    // the wait did not return early.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 50), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    // A finished process stays signalled, so a second wait succeeds at once, even with no time
    // allowed.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_FAILED);
}

} // namespace
