#include "update/stale_temp_files.h"

#include "tests/support/scratch_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kStale = "tlg0123456789ABCDEF.TMP";

void Put(const fs::path& path) {
    std::ofstream(path, std::ios::binary) << "left over";
}

// The sweep takes what a killed write of ours left, and nothing else: not a folder, a link or
// another user's file under such a name, not another name, and nothing behind a linked folder.
TEST(StaleTempFiles, SweepRemovesOnlyOurOwnLeftovers) {
    tlg::test::ScratchFolder scratch;
    const fs::path outside = scratch.root() / "outside";
    fs::create_directory(outside);
    Put(outside / kStale);

    Put(kStale);
    Put("tlg0000000000000001.TMP");
    Put("tlg1A2B.TMP"); // not a name of ours
    Put("tlgX.TMP");
    fs::create_directory("tlgFFFFFFFFFFFFFFFF.TMP");
    fs::create_symlink(outside / kStale, "tlgAAAAAAAAAAAAAAAA.TMP");
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
        Put("tlgBBBBBBBBBBBBBBBB.TMP");
        ASSERT_EQ(::chown("tlgBBBBBBBBBBBBBBBB.TMP", 65534, 65534), 0);
    }
    fs::create_directory_symlink(outside, "linked");
    fs::create_directory("sub");
    Put(fs::path("sub") / kStale);

    EXPECT_EQ(SweepStaleTempFiles(""), 2);
    EXPECT_FALSE(fs::exists(kStale));
    EXPECT_FALSE(fs::exists("tlg0000000000000001.TMP"));
    EXPECT_TRUE(fs::exists("tlg1A2B.TMP"));
    EXPECT_TRUE(fs::exists("tlgX.TMP"));
    EXPECT_TRUE(fs::is_directory("tlgFFFFFFFFFFFFFFFF.TMP"));
    EXPECT_TRUE(fs::is_symlink("tlgAAAAAAAAAAAAAAAA.TMP"));
    EXPECT_EQ(fs::exists("tlgBBBBBBBBBBBBBBBB.TMP"), as_root);

    EXPECT_EQ(SweepStaleTempFiles("linked"), 0);
    EXPECT_TRUE(fs::exists(outside / kStale));
    EXPECT_EQ(SweepStaleTempFiles("sub"), 1);
    EXPECT_FALSE(fs::exists(fs::path("sub") / kStale));
}

TEST(StaleTempFiles, FolderOfFile) {
    EXPECT_EQ(FolderOfFile("a.dll"), "");
    EXPECT_EQ(FolderOfFile("sub\\a.dll"), "sub");
    EXPECT_EQ(FolderOfFile("sub/deeper\\a.dll"), "sub/deeper");
}

} // namespace
