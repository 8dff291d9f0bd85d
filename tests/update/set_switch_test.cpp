// The switch of a run's verified files as one set, and the record of the files a run keeps.
#include "update/set_switch.h"
#include "update/staged_files.h"

#include "files/pending_file.h"
#include "update/stale_temp_files.h"

#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string Get(const fs::path& path) {
    return tlg::test::ReadFile(path);
}

void Put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A name of the layer's as the test sees it: "\" separates folders there.
fs::path Local(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// A verified file waiting beside target, as a download leaves it.
StagedFile Waiting(const std::string& target, const std::string& bytes) {
    PendingFile file;
    EXPECT_TRUE(file.Start(target, 0x0180));
    EXPECT_TRUE(file.Write(bytes.data(), bytes.size()));
    StagedFile staged;
    staged.strTemp = file.Keep();
    staged.strTarget = target;
    staged.iSize = static_cast<int>(bytes.size());
    return staged;
}

// The pass cut short after each of its steps, as a kill leaves it: until the journal is
// written the old set stays whole (and the waiting files stay for a later run); from then on
// the next start completes the switch, so the folder holds the new set whole.
TEST(SetSwitch, APassCutShortAtAnyStepIsCompletedByTheNextStart) {
    const std::vector<std::string> targets = {"a.dll", "sub\\b.dat", "new.dll"};
    const std::vector<fs::path> paths = {"a.dll", "sub/b.dat", "new.dll"};
    const std::vector<std::string> old = {"old a", "old b", ""}; // new.dll is not there yet
    const std::size_t steps = targets.size() + 2; // the journal, each rename, its removal
    for (std::size_t cut = 0; cut <= steps; ++cut) {
        SCOPED_TRACE("cut after step " + std::to_string(cut));
        tlg::test::ScratchFolder scratch;
        fs::create_directory("sub");
        Put(paths[0], old[0]);
        Put(paths[1], old[1]);
        std::vector<StagedFile> files;
        for (const std::string& target : targets)
            files.push_back(Waiting(target, "new " + target));

        const SwitchOutcome outcome = SwitchSet(files, cut);
        EXPECT_EQ(outcome, cut == 0 ? SwitchOutcome::not_started : SwitchOutcome::switched);
        EXPECT_EQ(fs::exists(kSwitchJournalName), cut > 0 && cut < steps);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const std::string now = Get(paths[i]);
            const bool renamed = cut > i + 1;
            EXPECT_EQ(now, renamed ? "new " + targets[i] : old[i]) << paths[i];
            EXPECT_EQ(fs::exists(Local(files[i].strTemp)), !renamed) << paths[i];
        }

        CompleteInterruptedSwitch();
        EXPECT_FALSE(fs::exists(kSwitchJournalName));
        for (std::size_t i = 0; i < targets.size(); ++i) {
            EXPECT_EQ(Get(paths[i]), cut == 0 ? old[i] : "new " + targets[i]) << paths[i];
        }
        EXPECT_EQ(fs::exists(files[0].strTemp), cut == 0);
    }
}

TEST(SetSwitch, AFileThatCannotTakeItsNameIsDroppedAndTheRestSwitch) {
    tlg::test::ScratchFolder scratch;
    std::vector<StagedFile> files = {Waiting("a.dll", "new a"), Waiting("b.dll", "new b")};
    fs::create_directory("a.dll"); // a folder holds the name
    EXPECT_EQ(SwitchSet(files), SwitchOutcome::partly);
    EXPECT_TRUE(fs::is_directory("a.dll"));
    EXPECT_FALSE(fs::exists(files[0].strTemp));
    EXPECT_EQ(Get("b.dll"), "new b");
    EXPECT_FALSE(fs::exists(kSwitchJournalName));
}

// What the record keeps: the last word on each target, and nothing from a line that is cut,
// names a target the run may not write or a temporary file that is not one beside it.
TEST(StagedRecord, KeepsTheLastWholeLineForEachTarget) {
    const std::string text =
        "V;tlg0000000000000001.TMP;3;310705;a.dll\n"
        "P;sub\\tlg0000000000000002.TMP;5000000;17;sub\\big.db;\"etag;with;semicolons\"\n"
        "V;tlg0000000000000003.TMP;3;310705;gone.dll\n"
        "D;;3;310705;gone.dll\n"
        "V;tlg0000000000000004.TMP;1;1;..\\outside.dll\n"
        "V;other\\tlg0000000000000005.TMP;1;1;c.dll\n"
        "V;notatemp.TMP;1;1;d.dll\n"
        "V;tlg0000000000000006.TMP;x;1;e.dll\n"
        "V;tlg0000000000000007.TMP;3;310705;a.dll\n"
        "V;tlg0000000000000008.TMP;3;31";
    const std::vector<StagedFile> files = ParseStagedRecord(text);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].strTemp, "tlg0000000000000007.TMP");
    EXPECT_EQ(files[0].strTarget, "a.dll");
    EXPECT_EQ(files[1].cKind, 'P');
    EXPECT_EQ(files[1].strTarget, "sub\\big.db");
    EXPECT_EQ(files[1].iSize, 5000000);
    EXPECT_EQ(files[1].strValidator, "\"etag;with;semicolons\"");
    for (const StagedFile& file : files)
        EXPECT_EQ(ParseStagedRecord(FormatStagedFile(file)).size(), 1u);
}

// The record is appended to as files are kept, so a run killed at any moment leaves it true;
// the sweep of stale temporary files spares what it names.
TEST(StagedRecord, KeptFilesSurviveTheSweepAndARewriteCompactsTheRecord) {
    tlg::test::ScratchFolder scratch;
    {
        StagedFiles staged;
        staged.Load();
        staged.Put(Waiting("a.dll", "aaa"));
        staged.Put(Waiting("b.dll", "bbb"));
        const StagedFile replaced = *staged.Find("b.dll");
        staged.Put(Waiting("b.dll", "BBB"));
        EXPECT_FALSE(fs::exists(replaced.strTemp));
        staged.Remove("a.dll");
    } // no rewrite: as a kill leaves it
    Put("tlg00000000000000AA.TMP", "stale");
    StagedFiles again;
    again.Load();
    ASSERT_EQ(again.Verified().size(), 1u);
    EXPECT_EQ(Get(again.Verified()[0].strTemp), "BBB");
    EXPECT_EQ(SweepStaleTempFiles("", again.Temps()), 1);
    EXPECT_TRUE(fs::exists(again.Verified()[0].strTemp));
    again.Rewrite();
    EXPECT_EQ(Get(kStagedRecordName), FormatStagedFile(again.Verified()[0]));
    again.Clear();
    EXPECT_FALSE(fs::exists(kStagedRecordName));
    for (const auto& entry : fs::directory_iterator(fs::current_path()))
        EXPECT_NE(entry.path().extension(), ".TMP") << entry.path();
}

} // namespace
