// The program in one process of its own (a probe built from the same application object,
// with its locator on loopback): the working copy updates its own folder from any current
// directory, "/startup" leaves the scanner alone, a run that showed an error ends with status
// 1, and a second start of the same file ends at once.
#include "app/single_instance_guard.h"
#include "settings/install_folder.h"
#include "support/scratch_folder.h"
#include "tests/app/stand_in_scanner.h"
#include "tests/support/child_process.h"
#include "tests/support/locator_service.h"
#include "tests/support/windows_path.h"
#include "win32/synch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace tlg_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kLocatorAddress = "127.0.0.151";
// A download server where nothing listens: the run cannot fetch its manifest.
constexpr const char* kDeadServer = "http://127.0.0.61:9/x";

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", (scratch_.root() / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (scratch_.root() / "machine").c_str(), 1);
        ::setenv("TLG_DISPLAY", "headless", 1);
        ::setenv("LANG", "en_US.UTF-8", 1);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        // The run-time libraries count as installed.
        WriteRegistryString(HKEY_CURRENT_USER, "Software\\TovoNet\\TovoLiteGuard", "VCREDIST",
                            "si");
        fs::create_directory(installed_);
        PlaceStandInScanner(installed_);
    }
    void TearDown() override {
        for (const char* name :
             {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "TLG_DISPLAY", "TLG_PROBE_LOCATOR"})
            ::unsetenv(name);
    }

    // The locator answers with this download URL.
    void Locate(const std::string& url) {
        locator_ = std::make_unique<tlg::test::LocatorService>(kLocatorAddress, url + ";");
        ::setenv("TLG_PROBE_LOCATOR",
                 (std::string(kLocatorAddress) + ":" + std::to_string(locator_->Port())).c_str(),
                 1);
    }

    // The program's file in the installation folder under `name`.
    fs::path Place(const char* name) {
        const fs::path program = installed_ / name;
        fs::copy_file(TLG_PROGRAM_PROBE, program);
        return program;
    }

    // Runs the program from the current directory (the scratch folder's "work"); its exit
    // status, or -1 when it did not end within 20 seconds.
    int Run(const fs::path& program, const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{program.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        tlg::test::ChildProcess child(argv, stderr_.string());
        int status = 0;
        if (!child.Wait(20000, &status) || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    // Runs the program with its stdout kept; its exit status (or -1) and what it printed.
    int RunKeepingOutput(const fs::path& program, const std::vector<std::string>& arguments,
                         std::string& printed) {
        std::vector<std::string> argv{program.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        tlg::test::ChildProcess child(argv, stderr_.string());
        int status = 0;
        const bool ended = child.Wait(20000, &status);
        // Once the program ended its output is all there: the usage ends with its "See" line.
        for (int lines = 0; lines < 40; ++lines) {
            const std::string line = child.ReadLine(1000);
            printed += line + "\n";
            if (line.starts_with("See ")) break;
        }
        printed.erase(printed.find_last_not_of('\n') + 1);
        if (!ended || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    ScratchFolder scratch_;
    const fs::path installed_ = scratch_.root() / "installed";
    const fs::path stderr_ = scratch_.root() / "stderr.txt";
    std::unique_ptr<tlg::test::LocatorService> locator_;
};

TEST_F(ProgramTest, TheWorkingCopyUpdatesItsOwnFolderFromAnyDirectory) {
    Locate("http://127.0.0.1/dl/"); // no update
    EXPECT_EQ(Run(Place("tlgupd.exe"), {"/nocopy"}), 0);
    EXPECT_TRUE(fs::exists(installed_ / "TovoLiteGuard.cfg"));
    EXPECT_FALSE(fs::exists(scratch_.work() / "TovoLiteGuard.cfg"));
    EXPECT_EQ(ScannerArguments(installed_, 5s), "/noupdate");
    EXPECT_EQ(ReadText(stderr_), "");
}

// No copy, no question even without a configuration file, no scanner at the end.
TEST_F(ProgramTest, AStartupRunEndsWithoutTheScanner) {
    Locate("http://127.0.0.1/dl/");
    EXPECT_EQ(Run(Place("tovoliteguardupdater.exe"), {"/NOCOPY", "/STARTUP"}), 0);
    EXPECT_FALSE(fs::exists(installed_ / "tlgupd.exe"));
    EXPECT_EQ(ReadText(stderr_), "") << "no question was asked";
    EXPECT_TRUE(fs::exists(installed_ / "TovoLiteGuard.cfg"));
    EXPECT_EQ(ScannerArguments(installed_, 300ms), std::nullopt);
}

TEST_F(ProgramTest, ARunThatShowedAnErrorEndsWithStatus1) {
    Locate(kDeadServer);
    EXPECT_EQ(Run(Place("tlgupd.exe"), {"/nocopy"}), 1);
    EXPECT_EQ(ReadText(stderr_), "[Error] Error updating TovoLiteGuard (OK)\n");
    EXPECT_EQ(ScannerArguments(installed_, 5s), "/noupdate");
}

TEST_F(ProgramTest, ASecondStartOfTheSameFileEndsSilently) {
    Locate(kDeadServer);
    const fs::path program = Place("tlgupd.exe");
    SingleInstanceGuard first;
    first.DetectOsClass();
    ASSERT_EQ(
        first.Claim(
            first.SystemName(MakeInstanceName(tlg::test::WindowsPath(program).c_str())).c_str()),
        0);
    EXPECT_EQ(Run(program, {"/nocopy"}), 0);
    EXPECT_EQ(ReadText(stderr_), "");
    EXPECT_FALSE(fs::exists(installed_ / "TovoLiteGuard.cfg")) << "nothing was done";
}

// "--help" and "--version" print the usage and do nothing else; an option the program does not
// know is refused with the usage on stderr and status 2. None of them installs, copies or asks.
TEST_F(ProgramTest, OptionsWithADashAreAnsweredAndNothingElseHappens) {
    const fs::path program = Place("tovoliteguardupdater.exe");
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* firstLineOut; // null: nothing on stdout
        const char* firstLineErr;
    } cases[] = {
        {{"--help"}, 0, "Usage: tovoliteguardupdater [/startup] [/proxy]", nullptr},
        {{"-h", "/nocopy"}, 0, "Usage: tovoliteguardupdater [/startup] [/proxy]", nullptr},
        {{"--version"}, 0, "tovoliteguardupdater 1.0.0", nullptr},
        {{"/startup", "-V"}, 0, "tovoliteguardupdater 1.0.0", nullptr},
        {{"--bogus"}, 2, nullptr, "tovoliteguardupdater: unknown option --bogus"},
        {{"/nocopy", "-x"}, 2, nullptr, "tovoliteguardupdater: unknown option -x"},
    };
    for (const auto& c : cases) {
        const std::string shown = c.arguments[0];
        fs::remove(stderr_);
        std::string printed;
        EXPECT_EQ(RunKeepingOutput(program, c.arguments, printed), c.status) << shown;
        const std::string errors = ReadText(stderr_);
        if (c.firstLineOut) {
            EXPECT_EQ(printed.substr(0, printed.find('\n')), c.firstLineOut) << shown;
            EXPECT_NE(printed.find("  -V, --version"), std::string::npos) << printed;
            EXPECT_EQ(errors, "") << shown;
        } else {
            EXPECT_EQ(printed, "") << shown;
            EXPECT_EQ(errors.substr(0, errors.find('\n')), c.firstLineErr) << shown;
            EXPECT_NE(errors.find("Usage: tovoliteguardupdater"), std::string::npos) << errors;
        }
        EXPECT_TRUE(fs::is_empty(scratch_.work())) << shown;
        EXPECT_EQ(fs::exists(installed_ / "TovoLiteGuard.cfg"), false) << shown;
        EXPECT_EQ(fs::exists(installed_ / "tlgupd.exe"), false) << shown;
        EXPECT_EQ(fs::exists(scratch_.work() / "TovoLiteGuard"), false) << shown;
    }
}

} // namespace
} // namespace tlg_test
