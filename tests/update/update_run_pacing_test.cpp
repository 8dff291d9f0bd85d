// How the run paces its tries against a server in trouble, read from the requests that reach
// a scripted server: the pauses between a file's tries, the run's bound on waiting, a server's
// Retry-After waited out or kept for later runs, and what a run nobody watches does with a
// kept pause.
#include "tests/update/update_run_fixture.h"

#include "tests/support/scripted_http_server.h"
#include "tests/support/test_addresses.h"
#include "update/server_pause.h"
#include "update/try_pacing.h"
#include "update/utc_time.h"

#include <atomic>
#include <set>

namespace tlg::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAddress = tlg::test::kPacingAddress;

Script Busy(const std::string& retryAfter = "") {
    return {ScriptStep::Send(
        HttpResponse(503, "Service Unavailable", "busy",
                     retryAfter.empty() ? "" : "Retry-After: " + retryAfter + "\r\n"))};
}

// The requests for one object, and how far apart they came.
std::vector<std::chrono::milliseconds> GapsBetween(ScriptedHttpServer& server,
                                                   const std::string& object) {
    const auto heads = server.Requests();
    const auto times = server.RequestTimes();
    std::vector<std::chrono::steady_clock::time_point> asked;
    for (std::size_t i = 0; i < heads.size() && i < times.size(); ++i)
        if (heads[i].rfind("GET " + object + " ", 0) == 0) asked.push_back(times[i]);
    std::vector<std::chrono::milliseconds> gaps;
    for (std::size_t i = 1; i < asked.size(); ++i)
        gaps.push_back(
            std::chrono::duration_cast<std::chrono::milliseconds>(asked[i] - asked[i - 1]));
    return gaps;
}

// Collects every status text the run shows while it works.
class StatusWatch {
public:
    StatusWatch()
        : m_thread([this] {
              while (!m_stop) {
                  {
                      std::lock_guard lock(m_mutex);
                      m_seen.insert(g_UpdateProgress.strStatus.Get());
                  }
                  std::this_thread::sleep_for(5ms);
              }
          }) {}
    ~StatusWatch() {
        m_stop = true;
        m_thread.join();
    }
    bool Saw(const std::string& text) {
        std::lock_guard lock(m_mutex);
        return m_seen.count(text) != 0;
    }

private:
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::set<std::string> m_seen;
    std::thread m_thread;
};

class UpdateRunPacingTest : public UpdateRunTest {
protected:
    void Serve(ScriptedHttpServer& server) {
        AnswerWith(kAddress, "http://" + server.HostPort() + "/x");
    }
    const std::string m_file = std::string(2000, 'f');
    const std::string m_manifest = ManifestLine("a.dll", m_file);
};

// A busy server's file is tried again only after the first pause, never sooner; when the
// run's bound on waiting is reached, the entry fails for good with what the server said.
// A body that arrived whole but is damaged is tried again at once.
TEST_F(UpdateRunPacingTest, ABusyServerIsLeftAloneBetweenTriesAndTheRunsBoundEndsThem) {
    SetTryPacingSettings({150, 150, 400});
    ScriptedHttpServer busy(kAddress, std::vector<Script>{Answer(m_manifest), Busy()});
    Serve(busy);
    RunOnWorker();
    const auto gaps = GapsBetween(busy, "/x/a.dll");
    // Two pauses of 150 ms fit the 400 ms; a third would not.
    ASSERT_EQ(gaps.size(), 2u);
    for (const auto gap : gaps)
        EXPECT_GE(gap, 150ms);
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{"Error: Unable do connect the update server\n"
                                       "The server " +
                                       busy.HostPort() + " answered 503 for /x/a.dll."});
    EXPECT_FALSE(fs::exists("a.dll"));
    locator_.reset();

    plat::ui::clear_message_box_calls();
    ScriptedHttpServer damaging(kAddress,
                                std::vector<Script>{Answer(m_manifest), Answer(m_file + "x")});
    Serve(damaging);
    RunOnWorker();
    EXPECT_EQ(GapsBetween(damaging, "/x/a.dll").size(), 7u) << "all eight tries, none paced";
}

// A Retry-After in seconds or as a date, within the run's bound, is waited out, and the status
// line says so meanwhile; the manifest's own is honoured too.
TEST_F(UpdateRunPacingTest, AServersRetryAfterWithinTheBoundIsWaitedOut) {
    SetTryPacingSettings({10, 10, 10000});
    struct Case {
        const char* what;
        std::vector<Script> scripts;
        const char* object;
    };
    const std::string date = [] {
        // An IMF-fixdate three seconds ahead: at least two whole seconds after the busy answer
        // even on a slow machine.
        static const char* const kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
        static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        const std::int64_t when = CurrentUtcTime() + 3;
        const std::string iso = FormatUtcTime(when);
        const int month = std::stoi(iso.substr(5, 2));
        return std::string(kDays[(when / 86400) % 7]) + ", " + iso.substr(8, 2) + " " +
               kMonths[month - 1] + " " + iso.substr(0, 4) + " " + iso.substr(11, 8) + " GMT";
    }();
    const Case cases[] = {
        {"seconds, for a file", {Answer(m_manifest), Busy("1"), Answer(m_file)}, "/x/a.dll"},
        {"a date, for a file", {Answer(m_manifest), Busy(date), Answer(m_file)}, "/x/a.dll"},
        {"seconds, for the manifest",
         {Busy("1"), Answer(m_manifest), Answer(m_file)},
         "/x/tlgrep.ini"},
    };
    for (const Case& c : cases) {
        plat::ui::clear_message_box_calls();
        fs::remove("a.dll");
        ScriptedHttpServer server(kAddress, c.scripts);
        Serve(server);
        StatusWatch status;
        RunOnWorker();
        EXPECT_EQ(ReadText("a.dll"), m_file) << c.what;
        EXPECT_TRUE(MessageTexts().empty()) << c.what;
        const auto gaps = GapsBetween(server, c.object);
        ASSERT_EQ(gaps.size(), 1u) << c.what;
        EXPECT_GE(gaps[0], 900ms) << c.what;
        EXPECT_TRUE(status.Saw("The update server is busy; trying again in 1 s")) << c.what;
        locator_.reset();
    }
}

// A pause longer than any run may wait ends the run with its error and is kept: a run nobody
// started by hand then ends at once, without a request, until the pause is over; a run
// someone started asks all the same.
TEST_F(UpdateRunPacingTest, APauseBeyondTheBoundIsKeptForRunsNobodyWatches) {
    SetTryPacingSettings({10, 10, 10000});
    ScriptedHttpServer server(kAddress, std::vector<Script>{Answer(m_manifest), Busy("3600"),
                                                            Answer(m_manifest), Answer(m_file)});
    Serve(server);
    RunOnWorker();
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{"Error: Unable do connect the update server\n"
                                       "The server " +
                                       server.HostPort() + " answered 503 for /x/a.dll."});
    EXPECT_EQ(server.Requests().size(), 2u) << "asked for longer than the run may wait: no retry";
    const auto kept = KeptServerPause(std::chrono::system_clock::now());
    ASSERT_TRUE(kept);
    EXPECT_GT(*kept, std::chrono::system_clock::now() + 3500s);

    plat::ui::clear_message_box_calls();
    g_UpdateProgress.bServerPaused = 0;
    RunOnWorker();
    EXPECT_EQ(server.Requests().size(), 2u) << "a run nobody watches asks nothing";
    EXPECT_EQ(g_UpdateProgress.bServerPaused.load(), 1);
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_FALSE(fs::exists("a.dll"));

    g_UpdateProgress.bServerPaused = 0;
    g_UpdateProgress.bAttended = 1;
    RunOnWorker();
    EXPECT_EQ(g_UpdateProgress.bServerPaused.load(), 0);
    EXPECT_EQ(ReadText("a.dll"), m_file) << "a run someone started asks anyway";
}

// Every run leaves its record in the user's log: a line per file fetched and one for the run.
TEST_F(UpdateRunPacingTest, EachRunIsRecordedInTheUsersLog) {
    ScriptedHttpServer server(kAddress, std::vector<Script>{Answer(m_manifest), Answer(m_file)});
    Serve(server);
    RunOnWorker();
    const std::string log = ReadText(scratch_.root() / "state" / "tovoliteguard" / "updater.log");
    const std::string host = server.HostPort();
    EXPECT_NE(log.find("Z Fetched a.dll (2000 bytes) from " + host + ": whole file\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Z Checked 1 files, fetched 1 (2000 bytes) in "), std::string::npos) << log;
    EXPECT_TRUE(log.ends_with(" s: updated\n")) << log;
}

} // namespace
} // namespace tlg::test
