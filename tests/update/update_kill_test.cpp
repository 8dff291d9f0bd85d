#include "tests/update/update_run_fixture.h"

#include "tests/support/nginx_server.h"

#include <chrono>
#include <csignal>
#include <random>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tlg_test {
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

// The update run writes many files; killed at random moments, it leaves each file with its old
// content or its new one, whole; the next run removes what the killed writes left behind.
TEST_F(UpdateRunTest, KilledAtAnyMomentLeavesEveryFileOldOrNew) {
    const fs::path release = scratch_.root() / "www" / "dl";
    std::string manifest;
    for (int file = 0; file < kFiles; ++file) {
        const std::string fresh = Content("new", file, 30000 + 97 * file);
        WriteText(release / PathOf(file), fresh);
        manifest += ManifestLine(NameOf(file), fresh);
        WriteText(PathOf(file), Content("old", file, 20000 + 13 * file));
    }
    WriteText(release / "tlgrep.ini", manifest);
    tlg::test::NginxServer nginx("127.0.0.51", (scratch_.root() / "www").string());
    AnswerWith("127.0.0.52", "http://" + nginx.HostPort() + "/dl");
    const std::string port = std::to_string(locator_->Port());

    const unsigned seed =
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string first_fresh = Content("new", 0, 30000);
    // Starts a run and kills it after kill_after_ms (never when 0); with after_first_write, the
    // delay counts from the moment the first file was replaced, so the kill falls inside the
    // run's writing however slowly the machine gets there.
    auto run_probe = [&](int kill_after_ms, bool after_first_write) {
        const char* argv[] = {TLG_UPDATE_RUN_PROBE, "127.0.0.52", port.c_str(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, TLG_UPDATE_RUN_PROBE, nullptr, nullptr,
                                const_cast<char**>(argv), environ),
                  0);
        int status = 0;
        if (after_first_write) {
            while (ReadText(PathOf(0)) != first_fresh)
                if (::waitpid(pid, &status, WNOHANG) == pid) return;
                else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (kill_after_ms > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kill_after_ms));
            ::kill(pid, SIGKILL);
        }
        ::waitpid(pid, &status, 0);
    };

    // Each round starts from the old installation and kills the run at a random moment: every
    // other round counted from the start, the rest from the first replaced file.
    int caught_midway = 0;
    for (int round = 0; round < 8; ++round) {
        for (int file = 0; file < kFiles; ++file)
            WriteText(PathOf(file), Content("old", file, 20000 + 13 * file));
        const bool after_first_write = round % 2 == 1;
        run_probe(std::uniform_int_distribution<int>(after_first_write ? 1 : 10,
                                                     after_first_write ? 40 : 400)(random),
                  after_first_write);
        int fresh_files = 0;
        for (int file = 0; file < kFiles; ++file) {
            const std::string now = ReadText(PathOf(file));
            const bool fresh = now == Content("new", file, 30000 + 97 * file);
            ASSERT_TRUE(fresh || now == Content("old", file, 20000 + 13 * file))
                << PathOf(file) << " after round " << round;
            fresh_files += fresh;
        }
        caught_midway += fresh_files > 0 && fresh_files < kFiles;
    }
    EXPECT_GT(caught_midway, 0) << "no kill fell inside a run";

    run_probe(0, false);
    for (int file = 0; file < kFiles; ++file)
        EXPECT_TRUE(ReadText(PathOf(file)) == Content("new", file, 30000 + 97 * file))
            << PathOf(file);
    for (const auto& entry : fs::recursive_directory_iterator(fs::current_path()))
        EXPECT_FALSE(entry.path().extension() == ".TMP") << entry.path();
}

} // namespace
} // namespace tlg_test
