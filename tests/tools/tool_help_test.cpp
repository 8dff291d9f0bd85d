// The vendor tools answer --help with the text of their manual pages and --version with the
// project's version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/finished_run.h"

namespace {

struct Tool {
    const char* path;
    const char* name;
    std::vector<std::string> options; // every option the manual page lists
};

TEST(ToolHelp, HelpAndVersionComeFromTheManualAndTheProject) {
    const Tool tools[] = {
        {TLG_LOCATOR_TOOL,
         "tlg-locator",
         {"--listen", "--reuse-port", "--stop-token", "--url", "--version"}},
        {TLG_MANIFEST_TOOL,
         "tlg-manifest",
         {"-o FILE", "--sign KEY", "--serial N", "--expires TIME, --valid-for DAYS",
          "--product NAME, --channel NAME", "--resign SIG_FILE", "--stop-token FILE",
          "--new-key KEY", "--no-passphrase", "--public-key KEY", "-h, --help", "--version"}},
    };
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.name);
        const tlg::test::FinishedRun help = tlg::test::RunToEnd({tool.path, "--help"});
        EXPECT_EQ(help.status, 0);
        // Searching backwards from position 0 can match only at the very start, so the usage line
        // must open the output; the blank after the name keeps a longer tool name from passing.
        EXPECT_EQ(help.out.rfind(std::string("usage: ") + tool.name + " ", 0), 0u) << help.out;
        // An option counts only where it starts a line indented by two blanks, so a mention in
        // running text is not enough. Entries such as "-o FILE" pin the argument's name as well.
        for (const std::string& option : tool.options)
            EXPECT_NE(help.out.find("\n  " + option), std::string::npos) << option;
        // scdoc's markup never shows.
        EXPECT_EQ(help.out.find('*'), std::string::npos) << help.out;

        const tlg::test::FinishedRun version = tlg::test::RunToEnd({tool.path, "--version"});
        EXPECT_EQ(version.status, 0);
        // The whole output is compared: name, one blank, version and one line feed, with nothing
        // before or after.
        EXPECT_EQ(version.out, std::string(tool.name) + " " + TLG_VERSION + "\n");
    }
}

} // namespace
