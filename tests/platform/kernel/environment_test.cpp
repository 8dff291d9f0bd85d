/*
 * Checks how the Windows calls for variables, the system language, known folders and the module's
 * file name behave over POSIX variables, /proc and the file system. Tests that depend on variables
 * set them through an Environment object, whose destructor restores the old values, because
 * variables belong to the whole process and would otherwise reach later cases. Module name tests
 * compare with /proc/self/exe, or run a probe program in a child and steer it through two pipes,
 * so that its file can be replaced at a known moment.
 */
#include "tests/support/temp_dir.h"
#include "win32/environment.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sets or removes environment variables for one test and puts them back afterwards.
class Environment {
public:
    void set(const char* name, const char* value) {
        // Only the first set of a name saves its value; a second one would otherwise save the
        // test's own value as the original. The text is copied because setenv may invalidate what
        // getenv returned.
        if (const char* old = std::getenv(name); !saved_.count(name))
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Environment() {
        for (const auto& [name, value] : saved_)
            set_raw(name, value);
    }

private:
    // An absent value means the variable did not exist, so it is removed again; an empty string is
    // a value and is set as such.
    static void set_raw(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(EnvironmentVariable, FollowsTheWindowsLengthRules) {
    Environment env;
    env.set("TLG_PLACE", "Łódź");
    env.set("TLG_EMPTY", "");
    env.set("TLG_MISSING", nullptr);

    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    // "Łódź" takes 7 bytes in UTF-8 but 4 in Windows-1250, and the lengths count the converted
    // text. Too small a buffer gives the size needed with the zero, 5; a successful copy gives the
    // length without it, 4.
    EXPECT_EQ(GetEnvironmentVariableA("TLG_PLACE", buffer, 4), 5u); // needs 5 with the zero
    EXPECT_EQ(buffer[0], '#');                                      // and is left alone
    EXPECT_EQ(GetEnvironmentVariableA("TLG_PLACE", nullptr, 0), 5u);
    EXPECT_EQ(GetEnvironmentVariableA("TLG_PLACE", buffer, 5), 4u);
    EXPECT_STREQ(buffer, "\xA3\xF3"
                         "d\x9F"); // Windows-1250

    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableA("TLG_MISSING", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
    // An empty variable and a missing one both return 0, so only the last error tells them apart.
    // The call before left ERROR_ENVVAR_NOT_FOUND, so this one has to reset it.
    EXPECT_EQ(GetEnvironmentVariableA("TLG_EMPTY", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "");
}

TEST(SystemDefaultLangID, FirstLocaleVariableSetDecides) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        LANGID expected;
    };
    // The order is LC_ALL, LC_MESSAGES, LANG, and the first non-empty one decides even when it is
    // not Polish: "C" before "pl_PL" gives 1033. The language part must be exactly "pl", so
    // "plx_XX" does not match.
    const Case cases[] = {
        {nullptr, nullptr, "pl_PL.UTF-8", 1045},
        {nullptr, nullptr, "pl", 1045},
        {nullptr, nullptr, "pl@euro", 1045},
        {nullptr, nullptr, "plx_XX", 1033},
        {nullptr, nullptr, "en_US.UTF-8", 1033},
        {nullptr, nullptr, nullptr, 1033},
        {"C", nullptr, "pl_PL", 1033},
        {"", "pl_PL", "en_US", 1045}, // empty counts as not set
        {"pl_PL.ISO-8859-2", "en_GB", "en_US", 1045},
        {nullptr, "de_DE", "pl_PL", 1033},
    };
    for (const auto& c : cases) {
        Environment env;
        env.set("LC_ALL", c.all);
        env.set("LC_MESSAGES", c.messages);
        env.set("LANG", c.lang);
        EXPECT_EQ(GetSystemDefaultLangID(), c.expected)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

TEST(KnownFolder, LocalAppDataFollowsTheStateHomeRules) {
    struct Case {
        const char* state;
        const char* home;
        const char* expected; // null: E_FAIL
    };
    // One character longer than MAX_PATH even before "/.local/state" is added, so the result
    // cannot fit the caller's buffer. The string must outlive the table, which keeps only its
    // pointer.
    const std::string longHome = "/" + std::string(MAX_PATH, 'h');
    // XDG_STATE_HOME counts only as an absolute path; otherwise HOME with "/.local/state" is used,
    // and HOME must be absolute too.
    const Case cases[] = {
        {"/var/state", "/home/u", "/var/state"},
        {nullptr, "/home/u", "/home/u/.local/state"},
        {"relative/state", "/home/u", "/home/u/.local/state"},
        {"", "/home/u", "/home/u/.local/state"},
        {nullptr, nullptr, nullptr},
        {nullptr, "relative", nullptr},
        {nullptr, longHome.c_str(), nullptr},
    };
    for (const Case& c : cases) {
        Environment env;
        env.set("XDG_STATE_HOME", c.state);
        env.set("HOME", c.home);
        char path[MAX_PATH] = "untouched";
        const HRESULT result = SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path);
        if (c.expected) {
            EXPECT_EQ(result, S_OK) << c.expected;
            EXPECT_STREQ(path, c.expected);
        } else {
            EXPECT_EQ(result, E_FAIL) << (c.home ? c.home : "-");
        }
    }
    char path[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathA(nullptr, 0x0005, nullptr, 0, path), E_FAIL); // not one it knows
}

TEST(ModuleFileName, IsTheProgramsWindowsPathCutTheWindowsWay) {
    std::string expected = "Z:" + std::filesystem::read_symlink("/proc/self/exe").string();
    std::replace(expected.begin(), expected.end(), '/', '\\');

    char buffer[2048];
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), expected.size());
    EXPECT_EQ(std::string(buffer), expected);

    // The filler shows that the call itself writes the zero: size 6 holds five characters and the
    // zero, yet the result is 6, the buffer's size.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 6), 6u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(buffer), expected.substr(0, 5));
    // One byte short, the cut call returns the same number as a full copy, so the count alone does
    // not reveal the cut.
    const DWORD exact = static_cast<DWORD>(expected.size());
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, exact), exact); // no room for the zero

    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(8), buffer, sizeof buffer), 0u);
}

// The updater rewrites its working copy while an older copy may still run: a program whose file
// is replaced, before or after it started, still has the name it was started as.
TEST(ModuleFileName, StaysTheStartedNameWhenTheFileIsReplaced) {
    namespace fs = std::filesystem;
    for (const bool replacedBeforeStart : {true, false}) {
        SCOPED_TRACE(replacedBeforeStart ? "replaced before start" : "replaced while running");
        const tlg::test::TempDir temp;
        const fs::path folder = temp.Path();
        const fs::path program = folder / "probe.exe";
        fs::copy_file(TLG_MODULE_PATH_PROBE, program);
        fs::copy_file(TLG_MODULE_PATH_PROBE, folder / "new.exe");
        const auto replace = [&] { fs::rename(folder / "new.exe", program); };

        // The child runs the file it opened, whatever its name names by then.
        const int file = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
        int in[2], out[2];
        ASSERT_TRUE(file >= 0 && ::pipe(in) == 0 && ::pipe(out) == 0);
        // The rename gives the path a new file, while the open descriptor still refers to the old
        // one. Linux then shows /proc/self/exe with " (deleted)" added, which must not reach the
        // reported name.
        if (replacedBeforeStart) replace();
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            // The argument carries no folder, so the full path cannot come from it.
            char* argv[] = {const_cast<char*>("probe.exe"), nullptr};
            ::fexecve(file, argv, environ);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(file);
        std::string output;
        char chunk[4096];
        // One read may bring more than a line, so the rest stays in output for the next call. At
        // end of file whatever has arrived is returned, perhaps nothing.
        const auto read_line = [&] {
            for (ssize_t n; output.find('\n') == std::string::npos &&
                            (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
                output.append(chunk, static_cast<std::size_t>(n));
            const std::string line = output.substr(0, output.find('\n'));
            output.erase(0, line.size() + 1);
            return line;
        };
        // This line proves the probe is running before its file is replaced in the second case.
        EXPECT_EQ(read_line(), "started");
        if (!replacedBeforeStart) replace();
        // The probe asks for its name only after this line end, so in both cases the replacement
        // has already happened.
        EXPECT_EQ(::write(in[1], "\n", 1), 1);
        std::string expected = "Z:" + program.string();
        std::replace(expected.begin(), expected.end(), '/', '\\');
        EXPECT_EQ(read_line(), expected);
        ::close(in[1]);
        ::close(out[0]);
        ::waitpid(child, nullptr, 0);
    }
}

} // namespace
