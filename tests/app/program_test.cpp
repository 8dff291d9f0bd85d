// The program in one process of its own (a probe built from the same application object,
// with its locator on loopback): the working copy updates its own folder from any current
// directory, "/startup" leaves the scanner alone, a run that showed an error ends with status
// 1, and a second start of the same file ends at once.
#include "app/single_instance_guard.h"
#include "kernel/named_mutex.h"
#include "settings/install_folder.h"
#include "tests/app/stand_in_scanner.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/locator_service.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_addresses.h"
#include "tests/support/windows_path.h"
#include "win32/synch.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tlg::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kLocatorAddress = tlg::test::kProgramLocatorAddress;
// A download server where nothing listens: the run cannot fetch its manifest.
const std::string kDeadServer =
    std::string("http://") + tlg::test::kProgramDeadServerAddress + ":9/x";

std::string ReadText(const fs::path& path) {
    return tlg::test::ReadFile(path);
}

class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", (scratch_.root() / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (scratch_.root() / "machine").c_str(), 1);
        ::setenv("TLG_DISPLAY", "headless", 1);
        // A run at start-up does not wait for a network that the test's namespace never has.
        ::setenv("TLG_NETWORK_WAIT_MS", "0", 1);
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
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "TLG_DISPLAY",
                                 "TLG_PROBE_LOCATOR", "TLG_NETWORK_WAIT_MS"})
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
    // The error, and what failed on a line of its own.
    EXPECT_EQ(ReadText(stderr_),
              std::string("[Error] Error updating TovoLiteGuard\nCannot connect to ") +
                  tlg::test::kProgramDeadServerAddress + ":9. (OK)\n");
    EXPECT_EQ(ScannerArguments(installed_, 5s), "/noupdate");
}

TEST_F(ProgramTest, ASecondStartOfTheSameFileSaysSoAndDoesNothing) {
    Locate(kDeadServer);
    const fs::path program = Place("tlgupd.exe");
    SingleInstanceGuard first;
    first.DetectOsClass();
    ASSERT_EQ(first.Claim(first.SystemName(tlg::test::WindowsPath(program)).c_str()), 0);
    EXPECT_EQ(Run(program, {"/nocopy"}), 0);
    EXPECT_EQ(ReadText(stderr_),
              "Another update of " + tlg::test::WindowsPath(installed_) + " is running.\n");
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

// A listener that takes connections and never answers: a run fetching from it waits.
class SilentServer {
public:
    explicit SilentServer(const char* address) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &where.sin_addr);
        socklen_t size = sizeof where;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&where), size) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&where), &size) != 0)
            return;
        url_ =
            "http://" + std::string(address) + ":" + std::to_string(ntohs(where.sin_port)) + "/x";
    }
    ~SilentServer() { ::close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    const std::string& Url() const { return url_; }

private:
    int fd_ = -1;
    std::string url_;
};

constexpr uid_t kOtherUser = 65534;

// One user of the machine with a C: drive, a runtime folder and the working copy in the
// installation folder "C:\Program Files\TovoLiteGuard", the same Windows path for everyone.
struct MachineUser {
    MachineUser(const fs::path& home, uid_t uid) : home(home), uid(uid) {
        folder = home / "data" / "tovoliteguard" / "drive_c" / "Program Files" / "TovoLiteGuard";
        fs::create_directories(folder);
        fs::create_directories(home / "run");
        fs::copy_file(TLG_PROGRAM_PROBE, folder / "tlgupd.exe");
        PlaceStandInScanner(folder);
        fs::permissions(folder / "tovoliteguard.exe", fs::perms::owner_all);
        for (const auto& entry : fs::recursive_directory_iterator(home))
            if (::lchown(entry.path().c_str(), uid, uid) != 0) std::abort();
        if (::chown(home.c_str(), uid, uid) != 0) std::abort();
        fs::permissions(home / "run", fs::perms::owner_all);
    }
    // Starts the working copy as this user, its locator at the address given.
    std::unique_ptr<tlg::test::ChildProcess> Start(const std::string& locator,
                                                   const fs::path& errors) const {
        for (const auto& [name, value] :
             {std::pair<const char*, std::string>{"HOME", home.string()},
              {"XDG_DATA_HOME", (home / "data").string()},
              {"XDG_CONFIG_HOME", (home / "config").string()},
              {"XDG_RUNTIME_DIR", (home / "run").string()},
              {"TLG_PROBE_LOCATOR", locator}})
            ::setenv(name, value.c_str(), 1);
        const std::string id = std::to_string(uid);
        return std::make_unique<tlg::test::ChildProcess>(
            std::vector<std::string>{"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id,
                                     "--clear-groups", (folder / "tlgupd.exe").string(), "/nocopy"},
            errors.string());
    }
    fs::path home;
    uid_t uid;
    fs::path folder;
};

// Two users whose installation folders have the same Windows path update at once: the one
// does not stop the other. Meanwhile a third party holds a read lock on every lock file it can
// open, the machine-wide name of the same path included: it blocks nobody.
TEST_F(ProgramTest, TwoUsersUpdateTheirOwnFoldersAtOnceAndAForeignLockBlocksNeither) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    fs::permissions(scratch_.root(), fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    const MachineUser other(scratch_.root() / "other", kOtherUser);
    const MachineUser me(scratch_.root() / "me", 0);
    const std::string windowsFolder = "C:\\Program Files\\TovoLiteGuard";

    // The other user's run waits for a manifest that never comes, holding its name.
    const SilentServer silent(tlg::test::kOtherUserSilentAddress);
    ASSERT_FALSE(silent.Url().empty());
    const tlg::test::LocatorService otherLocator(tlg::test::kOtherUserLocatorAddress,
                                                 silent.Url() + ";");
    const auto otherRun = other.Start(std::string(tlg::test::kOtherUserLocatorAddress) + ":" +
                                          std::to_string(otherLocator.Port()),
                                      scratch_.root() / "other-errors.txt");
    const fs::path otherLocks = other.home / "run" / "tlg-mutex";
    for (int step = 0; step < 2000 && (!fs::exists(otherLocks) || fs::is_empty(otherLocks)); ++step)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(fs::exists(otherLocks) && !fs::is_empty(otherLocks))
        << ReadText(scratch_.root() / "other-errors.txt");

    // A stranger read-locks what it can: the machine-wide name of that path, as older versions
    // used it, and my lock folder's files (which it cannot open).
    const std::string machineWide = plat::kernel::mutex_file_path(
        "Global\\" + MakeInstanceName((windowsFolder + "\\tlgupd.exe").c_str()));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t stranger = ::fork();
    if (stranger == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
            ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
            ::_exit(1);
        ::mkdir("/tmp/tlg-mutex", 01777);
        int fd = ::open(machineWide.c_str(), O_RDONLY);
        const bool made = fd < 0;
        if (made) fd = ::open(machineWide.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0) ::_exit(2);
        const bool mineOpened = ::open((me.home / "run" / "tlg-mutex").c_str(), O_RDONLY) >= 0;
        const char report[2] = {mineOpened ? '0' : '1', made ? 'm' : '-'};
        (void)!::write(ready[1], report, 2);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char answer[2] = {};
    ASSERT_EQ(::read(ready[0], answer, 2), 2);
    ::close(ready[0]);
    EXPECT_EQ(answer[0], '1') << "the stranger could open my lock folder";

    // My run of my folder with the same Windows path goes through to its end.
    const tlg::test::LocatorService myLocator(tlg::test::kMyLocatorAddress,
                                              "http://127.0.0.1/dl/;");
    const auto myRun =
        me.Start(std::string(tlg::test::kMyLocatorAddress) + ":" + std::to_string(myLocator.Port()),
                 stderr_);
    int status = -1;
    EXPECT_TRUE(myRun->Wait(20000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadText(stderr_), "");
    EXPECT_EQ(ScannerArguments(me.folder, 5s), "/noupdate");
    int otherStatus = 0;
    EXPECT_EQ(::waitpid(otherRun->Pid(), &otherStatus, WNOHANG), 0)
        << "the other user's run ended (" << otherStatus
        << "): " << ReadText(scratch_.root() / "other-errors.txt");
    EXPECT_FALSE(fs::exists(me.home / "run" / "tlg-mutex") &&
                 !fs::is_empty(me.home / "run" / "tlg-mutex"))
        << "my lock file is gone with my run";

    ::kill(stranger, SIGKILL);
    ::waitpid(stranger, nullptr, 0);
    if (answer[1] == 'm') ::unlink(machineWide.c_str());
}

} // namespace
} // namespace tlg::test
