/*
 * Tests the report of an update run. RunRecord counts checked and fetched files and words the
 * lines, while AppendRunLog puts lines with a UTC time into a log in the state folder. Times are
 * passed in and XDG_STATE_HOME points into the scratch folder, so no result hangs on the clock.
 */
#include "update/run_log.h"
#include "update/run_record.h"

#include "tests/update/update_run_fixture.h"

#include <gtest/gtest.h>

namespace tlg::test {
namespace {

using std::chrono::milliseconds;

TEST(RunRecord, LinesForEachFileAndTheSummary) {
    // This global picks the language of the texts: 1 gives English and 0 Polish.
    g_iLang = 1;
    const auto start = std::chrono::steady_clock::time_point(std::chrono::seconds(100));
    RunRecord record(start);
    for (int i = 0; i < 3; ++i)
        record.Checked();
    EXPECT_EQ(record.Fetched("sub\\a.dll", 1200, "updates.example", FetchKind::whole),
              "Fetched sub\\a.dll (1200 bytes) from updates.example: whole file");
    EXPECT_EQ(record.Fetched("db.dat", 300, "updates.example", FetchKind::delta),
              "Fetched db.dat (300 bytes) from updates.example: delta");
    // The two fetches add up to 1200 + 300 = 1500 bytes, and 4,250 ms must show as 4.2.
    EXPECT_EQ(record.Summary(RunResult::updated, start + milliseconds(4250)),
              "Checked 3 files, fetched 2 (1500 bytes) in 4.2 s: updated");
    g_iLang = 0;
    EXPECT_EQ(RunRecord(start).Summary(RunResult::up_to_date, start),
              "Sprawdzono plik\xF3w: 0, pobrano: 0 (0 B), czas: 0.0 s, wynik: aktualne");
}

class RunLogTest : public UpdateRunTest {
protected:
    void SetUp() override {
        UpdateRunTest::SetUp();
        ::setenv("XDG_STATE_HOME", (scratch_.root() / "state").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_STATE_HOME");
        UpdateRunTest::TearDown();
    }
    fs::path Log() const { return scratch_.root() / "state" / "tovoliteguard" / "updater.log"; }
};

const auto kWhen =
    std::chrono::system_clock::time_point(std::chrono::seconds(1798934415)); // 2027-01-03 00:00:15

TEST_F(RunLogTest, LinesAreAppendedWithTheirTime) {
    EXPECT_EQ(RunLogPath(), Log().string());
    ASSERT_TRUE(AppendRunLog(kWhen, "first"));
    // 61 seconds carry the time from 00:00:15 to 00:01:16.
    ASSERT_TRUE(AppendRunLog(kWhen + std::chrono::seconds(61), "second"));
    EXPECT_EQ(ReadText(Log()), "2027-01-03T00:00:15Z first\n2027-01-03T00:01:16Z second\n");
    // The record is the user's alone.
    EXPECT_EQ(fs::status(Log()).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
}

TEST_F(RunLogTest, AFullLogMakesWayForANewOne) {
    ASSERT_TRUE(AppendRunLog(kWhen, "old"));
    // Longer than kRunLogLimit whatever its value, so the next append must move this text to ".1"
    // unchanged.
    const std::string full = ReadText(Log()) + std::string(kRunLogLimit, 'x');
    WriteText(Log(), full);
    ASSERT_TRUE(AppendRunLog(kWhen, "new"));
    EXPECT_EQ(ReadText(Log()), "2027-01-03T00:00:15Z new\n");
    EXPECT_EQ(ReadText(Log().string() + ".1"), full);
}

TEST_F(RunLogTest, NoStateFolderNoLog) {
    ::unsetenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    // A copy, since the pointer from getenv may not outlast the unsetenv below.
    const std::string saved = home ? home : "";
    ::unsetenv("HOME");
    EXPECT_EQ(RunLogPath(), "");
    EXPECT_FALSE(AppendRunLog(kWhen, "lost"));
    // The environment belongs to the whole process, so HOME is put back for later tests.
    if (!saved.empty()) ::setenv("HOME", saved.c_str(), 1);
}

} // namespace
} // namespace tlg::test
