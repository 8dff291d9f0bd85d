// Runs the built tlg-manifest on release folders made in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/finished_run.h"

namespace fs = std::filesystem;

namespace {

using ToolRun = tlg::test::FinishedRun;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ManifestTool : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tlg-manifest-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_release = m_root / "release";
        fs::create_directory(m_release);
    }
    void TearDown() override { fs::remove_all(m_root); }

    void Write(const std::string& name, const std::string& bytes) {
        const fs::path path = m_release / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    ToolRun Run(std::vector<std::string> args) {
        args.insert(args.begin(), TLG_MANIFEST_TOOL);
        return tlg::test::RunToEnd(args);
    }

    ToolRun RunOnRelease() { return Run({m_release.string()}); }

    fs::path m_root, m_release;
};

} // namespace

TEST_F(ManifestTool, OneFile) {
    Write("abc", "abc");
    const ToolRun run = RunOnRelease();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "abc;3;310705");
}

TEST_F(ManifestTool, NestedFoldersSortedBytewiseInWindows1250) {
    Write("b.dll", "abc");
    Write("a/x.dat", "abc");
    Write("a.dll", "");
    Write("A.txt", "abc");
    Write("sub/deeper/tlgrep.ini", "abc"); // only the top one is left out
    Write("tlgrep.ini", "old manifest");
    Write("\xC5\x82\xC3\xB3"
          "d\xC5\xBA.txt",
          "abc"); // "łódź.txt" in UTF-8
    const ToolRun run = RunOnRelease();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "A.txt;3;310705\r\n"
                       "a.dll;0;311295\r\n"
                       "a\\x.dat;3;310705\r\n"
                       "b.dll;3;310705\r\n"
                       "sub\\deeper\\tlgrep.ini;3;310705\r\n"
                       "\xB3\xF3"
                       "d\x9F.txt;3;310705");
}

TEST_F(ManifestTool, EmptyReleaseGivesAnEmptyManifest) {
    const ToolRun run = RunOnRelease();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
}

TEST_F(ManifestTool, OutputFileIsReplacedWhole) {
    Write("abc", "abc");
    Write("sub/x", "abc");
    const fs::path target = m_release / "tlgrep.ini";
    std::ofstream(target) << "an older and much longer manifest";
    const ToolRun run = Run({"-o", target.string(), m_release.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFile(target), "abc;3;310705\r\nsub\\x;3;310705");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_release))
        ++files;
    EXPECT_EQ(files, 3); // no temporary file left beside it
}

TEST_F(ManifestTool, NamesAManifestCannotCarryStopIt) {
    const char* names[] = {
        "a;b",       "a\nb",      "a\rb",        "\xE6\x97\xA5.txt" /* 日 */, "x:y", "back\\slash",
        "star*.dll", "trailing.", "sub/ctl\x01",
    };
    for (const char* name : names) {
        fs::remove_all(m_release);
        fs::create_directory(m_release);
        Write("good.dll", "abc");
        Write(name, "abc");
        const ToolRun run = RunOnRelease();
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.out, "") << name;
        const std::string last = fs::path(name).filename().string();
        EXPECT_NE(run.err.find(last), std::string::npos) << run.err;
    }
}

TEST_F(ManifestTool, LinksAreFollowedAndBrokenOnesStopIt) {
    Write("real/abc", "abc");
    fs::create_symlink("real/abc", m_release / "linked.dll");
    fs::create_directory_symlink("real", m_release / "alias");
    ToolRun run = RunOnRelease();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "alias\\abc;3;310705\r\nlinked.dll;3;310705\r\nreal\\abc;3;310705");

    fs::create_symlink("missing.dll", m_release / "dangling.dll");
    run = RunOnRelease();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("dangling.dll: cannot be read"), std::string::npos) << run.err;

    fs::remove(m_release / "dangling.dll");
    fs::create_directory_symlink("..", m_release / "real" / "up");
    run = RunOnRelease();
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("up: a link leads back"), std::string::npos) << run.err;
}

TEST_F(ManifestTool, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-o"},
        {"-x", m_release.string()},
        {m_release.string(), m_release.string()},
    };
    for (const auto& args : cases) {
        const ToolRun run = Run(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: tlg-manifest"), std::string::npos);
    }
    const ToolRun missing = Run({(m_root / "nowhere").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("nowhere"), std::string::npos);
}
