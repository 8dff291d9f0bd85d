/*
 * Checks when a file on disk counts as current for its manifest entry: size and checksum must both
 * agree with a regular file of that name. The fixture makes a fresh temporary folder the current
 * directory, the test fills it through Write with relative names, and IsEntryCurrent then looks
 * the entries up from there.
 */
#include "tests/support/temp_dir.h"
#include "update/entry_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Manifest names count from the current directory: each test works in a fresh one.
class EntryCheck : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = fs::current_path();
        fs::current_path(m_folder);
    }
    // Leaves the folder before m_temp, destroyed after this call, goes away.
    void TearDown() override { fs::current_path(m_previous); }
    static void Write(const fs::path& path, const std::string& bytes) {
        // A bare name such as "a.dll" has an empty parent path, which cannot be created, so "."
        // stands in for it.
        fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    const tlg::test::TempDir m_temp;
    // Initialised from m_temp, so it must stay declared after it.
    const fs::path m_folder = m_temp.Path();
    fs::path m_previous;
};

} // namespace

TEST_F(EntryCheck, SizeAndChecksumMustBothMatch) {
    Write("a.dll", "abc");
    Write("sub/b.dat", "abc");
    Write("empty.txt", "");
    fs::create_directory("folder.dll");
    struct Case {
        ManifestEntry entry;
        int current;
    };
    // The folder.dll row repeats the size and checksum that pass for empty.txt, so it fails for
    // being a folder.
    const Case cases[] = {
        {{"a.dll", 3, 310705}, 1}, {{"sub\\b.dat", 3, 310705}, 1},  {{"empty.txt", 0, 311295}, 1},
        {{"a.dll", 4, 310705}, 0}, // right checksum, other length
        {{"a.dll", 3, 310704}, 0}, {{"missing.dll", 3, 310705}, 0}, {{"folder.dll", 0, 311295}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsEntryCurrent(c.entry), c.current)
            << c.entry.strName << " " << c.entry.iSize << " " << c.entry.iChecksum;
}
