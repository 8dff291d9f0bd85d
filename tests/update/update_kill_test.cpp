#include "tests/update/update_run_fixture.h"

#include "tests/support/locator_service.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_addresses.h"

#include <chrono>
#include <csignal>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <utility>

extern char** environ;

namespace tlg::test {
namespace {

constexpr int kFiles = 150;

std::string Content(const char* kind, int file, std::size_t size) {
    std::string text = kind;
    text.append(" content of file ").append(std::to_string(file)).append("\n");
    text.resize(size, kind[0]);
    return text;
}

std::string FileName(int file) {
    std::string name = "f";
    name.append(std::to_string(file)).append(".dat");
    return name;
}

// Every third file lies in a subfolder (the web server's folders use "/" as well).
std::string NameOf(int file) {
    return (file % 3 == 0 ? std::string("sub/") : std::string()) + FileName(file);
}

fs::path PathOf(int file) {
    return (file % 3 == 0 ? fs::path("sub") : fs::path()) / FileName(file);
}

// Removes what a run keeps for later (the files it verified and their record, a journal), so
// that each round starts from the old installation alone.
void ForgetKeptFiles() {
    fs::remove("tlgstage.lst");
    fs::remove("tlgswitch.lst");
    for (const auto& entry : fs::recursive_directory_iterator(fs::current_path()))
        if (entry.path().extension() == ".TMP") fs::remove(entry.path());
}

// The update run fetches many files and switches them into place as one set; killed at random
// moments, also while it renames them, it leaves every file old or new, whole, and the next
// start (here one with nothing to update, which does only that) completes a switch the kill
// cut short: the set is then all old or all new.
TEST_F(UpdateRunTest, KilledAtAnyMomentLeavesTheOldSetOrTheNewOne) {
    const fs::path release = scratch_.root() / "www" / "dl";
    std::string manifest;
    for (int file = 0; file < kFiles; ++file) {
        const std::string fresh = Content("new", file, 30000 + 97 * file);
        WriteText(release / PathOf(file), fresh);
        manifest += ManifestLine(NameOf(file), fresh);
        WriteText(PathOf(file), Content("old", file, 20000 + 13 * file));
    }
    WriteText(release / "tlgrep.ini", manifest);
    tlg::test::NginxServer nginx(tlg::test::kKillWebAddress, (scratch_.root() / "www").string());
    AnswerWith(tlg::test::kKillLocatorAddress, "http://" + nginx.HostPort() + "/dl");
    const std::string port = std::to_string(locator_->Port());
    // A locator whose answer leaves nothing to update: a start against it only completes what
    // a killed run left.
    tlg::test::LocatorService idle(tlg::test::kKillIdleAddress, "http://127.0.0.1/x/;extra");
    const std::string idlePort = std::to_string(idle.Port());

    const unsigned seed =
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string first_fresh = Content("new", 0, 30000);
    // Starts a run against the locator on address:locatorPort and kills it after kill_after_ms
    // (never when 0); with in_switch, the delay counts from the moment the first file was
    // switched, so the kill falls in or after the switch however slowly the machine gets there.
    auto run_probe = [&](const char* address, const std::string& locatorPort, int kill_after_ms,
                         bool in_switch) {
        const char* argv[] = {TLG_UPDATE_RUN_PROBE, address, locatorPort.c_str(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, TLG_UPDATE_RUN_PROBE, nullptr, nullptr,
                                const_cast<char**>(argv), environ),
                  0);
        int status = 0;
        if (in_switch) {
            while (ReadText(PathOf(0)) != first_fresh)
                if (::waitpid(pid, &status, WNOHANG) == pid)
                    return;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (kill_after_ms > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kill_after_ms));
            ::kill(pid, SIGKILL);
        }
        ::waitpid(pid, &status, 0);
    };

    // Each round starts from the old installation and kills the run at a random moment: every
    // other round counted from the start, the rest from the first switched file.
    int caught_midway = 0;
    for (int round = 0; round < 8; ++round) {
        ForgetKeptFiles();
        for (int file = 0; file < kFiles; ++file)
            WriteText(PathOf(file), Content("old", file, 20000 + 13 * file));
        const bool in_switch = round % 2 == 1;
        run_probe(
            tlg::test::kKillLocatorAddress, port,
            std::uniform_int_distribution<int>(in_switch ? 0 : 10, in_switch ? 3 : 400)(random),
            in_switch);
        caught_midway += fs::exists("tlgstage.lst") || fs::exists("tlgswitch.lst");
        int fresh_files = 0;
        for (int file = 0; file < kFiles; ++file) {
            const std::string now = ReadText(PathOf(file));
            const bool fresh = now == Content("new", file, 30000 + 97 * file);
            ASSERT_TRUE(fresh || now == Content("old", file, 20000 + 13 * file))
                << PathOf(file) << " after round " << round;
        }
        run_probe(tlg::test::kKillIdleAddress, idlePort, 0, false);
        EXPECT_FALSE(fs::exists("tlgswitch.lst")) << "after round " << round;
        for (int file = 0; file < kFiles; ++file)
            fresh_files += ReadText(PathOf(file)) == Content("new", file, 30000 + 97 * file);
        EXPECT_TRUE(fresh_files == 0 || fresh_files == kFiles)
            << fresh_files << " new files after round " << round;
    }
    EXPECT_GT(caught_midway, 0) << "no kill fell inside a run";

    // A run after the last kill takes up what it kept and completes the folder.
    run_probe(tlg::test::kKillLocatorAddress, port, 0, false);
    for (int file = 0; file < kFiles; ++file)
        EXPECT_TRUE(ReadText(PathOf(file)) == Content("new", file, 30000 + 97 * file))
            << PathOf(file);
    for (const auto& entry : fs::recursive_directory_iterator(fs::current_path()))
        EXPECT_FALSE(entry.path().extension() == ".TMP") << entry.path();
    EXPECT_FALSE(fs::exists("tlgstage.lst"));
}

// The temporary file of a download in progress in the current directory, and its length; 0
// when there is none.
std::uintmax_t PartialLength(fs::path& partial) {
    for (const auto& entry : fs::directory_iterator(fs::current_path()))
        if (entry.path().extension() == ".TMP" &&
            entry.path().filename().string().starts_with("tlg")) {
            partial = entry.path();
            return entry.file_size();
        }
    return 0;
}

// The status and body bytes of each response in an nginx log of the combined format.
std::vector<std::pair<int, long>> Responses(const fs::path& log) {
    std::vector<std::pair<int, long>> responses;
    std::istringstream lines(ReadText(log));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream after(line.substr(line.find("\" ", line.find('"') + 1) + 2));
        int status = 0;
        long bytes = 0;
        after >> status >> bytes;
        responses.emplace_back(status, bytes);
    }
    return responses;
}

// A run killed in the middle of a large file leaves its first part; the next run asks the
// server for the rest only, as long as the server's file is still the same, and starts over
// when it is not.
TEST_F(UpdateRunTest, APartialFileSurvivesAKillAndTheNextRunFetchesOnlyTheRest) {
    std::string big(4'000'000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31 + i / 4093);
    const fs::path release = scratch_.root() / "www" / "dl";
    WriteText(release / "big.db", big);
    WriteText(release / "tlgrep.ini", ManifestLine("big.db", big));
    // The first run meets a slow server, the next ones a fast one that logs what it sent.
    tlg::test::NginxServer slow(tlg::test::kKillSlowWebAddress, (scratch_.root() / "www").string(),
                                0, "limit_rate 800k;");
    const fs::path log = scratch_.root() / "fast.log";
    tlg::test::NginxServer fast(tlg::test::kKillFastWebAddress, (scratch_.root() / "www").string(),
                                0, "access_log " + log.string() + " combined;");
    tlg::test::LocatorService slowLocator(tlg::test::kKillSlowLocatorAddress,
                                          "http://" + slow.HostPort() + "/dl;x");
    const std::string slowPort = std::to_string(slowLocator.Port());

    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "the server's file replaced meanwhile" : "the same file");
        const char* argv[] = {TLG_UPDATE_RUN_PROBE, tlg::test::kKillSlowLocatorAddress,
                              slowPort.c_str(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, TLG_UPDATE_RUN_PROBE, nullptr, nullptr,
                                const_cast<char**>(argv), environ),
                  0);
        fs::path partial;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (PartialLength(partial) < 1'000'000 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::uintmax_t kept = PartialLength(partial);
        ASSERT_GE(kept, 1'000'000u);
        ASSERT_LT(kept, big.size());
        EXPECT_NE(ReadText("tlgstage.lst").find("P;" + partial.filename().string() + ";"),
                  std::string::npos);
        // Another modification time gives the file another validator.
        if (replaced)
            fs::last_write_time(release / "big.db",
                                fs::last_write_time(release / "big.db") - std::chrono::hours(1));

        const std::size_t before = Responses(log).size();
        AnswerWith(tlg::test::kKillFastLocatorAddress, "http://" + fast.HostPort() + "/dl");
        RunOnWorker();
        EXPECT_TRUE(MessageTexts().empty());
        EXPECT_TRUE(ReadText("big.db") == big);
        EXPECT_FALSE(fs::exists(partial));
        EXPECT_FALSE(fs::exists("tlgstage.lst"));
        std::vector<std::pair<int, long>> responses = Responses(log);
        ASSERT_EQ(responses.size(), before + 2) << "the manifest and the file";
        const std::pair<int, long> expected =
            replaced ? std::pair<int, long>{200, static_cast<long>(big.size())}
                     : std::pair<int, long>{206, static_cast<long>(big.size() - kept)};
        EXPECT_EQ(responses.back(), expected);
        fs::remove("big.db");
        locator_.reset();
    }
}

} // namespace
} // namespace tlg::test
