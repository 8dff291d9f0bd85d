/*
 * Checks the splitting of a Windows command line into arguments and the joining of arguments into
 * a line. Both tests walk a table of exact results, and the second also feeds each joined line
 * back through the split, so the two functions must agree on quotes, backslashes and blanks.
 */
#include "process/command_line.h"

#include <gtest/gtest.h>

namespace {

using Arguments = std::vector<std::string>;

TEST(CommandLine, SplitsAsAWindowsProgramDoes) {
    struct Case {
        const char* text;
        Arguments arguments;
    };
    // Backslashes matter only in front of a quote. In a\\\"b there are three, 2*1+1, which give
    // one backslash and a literal quote: a\"b. Shell characters such as $( and | are ordinary
    // text.
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"/nocopy", {"/nocopy"}},
        {"/nocopy /startup", {"/nocopy", "/startup"}},
        {"  a\t\tb  ", {"a", "b"}},
        {R"("C:\Program Files\x.exe" y)", {R"(C:\Program Files\x.exe)", "y"}},
        {R"(a"b c"d)", {"ab cd"}},
        {R"("")", {""}},
        {R"("" x)", {"", "x"}},
        {R"(a\\b)", {R"(a\\b)"}},      // backslashes without a quote are literal
        {R"(a\"b)", {R"(a"b)"}},       // 2n+1 before a quote: a literal quote
        {R"(a\\"b c")", {R"(a\b c)"}}, // 2n before a quote: n, and the quote acts
        {R"(a\\\"b)", {R"(a\"b)"}},
        {R"("a""b")", {R"(a"b)"}}, // "" inside quotes: one quote
        {R"("C:\dir\\" next)", {R"(C:\dir\)", "next"}},
        {R"($(rm -rf x); `id` | &)", {"$(rm", "-rf", "x);", "`id`", "|", "&"}},
        {"\"unterminated quote", {"unterminated quote"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::process::split_command_line(c.text), c.arguments) << c.text;
}

TEST(CommandLine, JoinsSoThatTheSplitGivesTheArgumentsBack) {
    struct Case {
        Arguments arguments;
        const char* line;
    };
    // An argument is quoted only when it is empty or holds a blank or a quote. For a\"b the one
    // backslash is doubled and the quote gets its own, making three before it.
    const Case cases[] = {
        {{}, ""},
        {{"/nocopy", "/startup"}, "/nocopy /startup"},
        {{""}, R"("")"},
        {{"a", "", "b"}, R"(a "" b)"},
        {{R"(C:\Program Files\x.exe)"}, R"("C:\Program Files\x.exe")"},
        {{"tab\there"}, "\"tab\there\""},
        {{R"(C:\dir\)"}, R"(C:\dir\)"},                       // no blank: as it stands
        {{R"(C:\my dir\)", "next"}, R"("C:\my dir\\" next)"}, // a closing backslash doubled
        {{R"(a"b)"}, R"("a\"b")"},
        {{R"(a\"b)"}, R"("a\\\"b")"},
        {{R"(a\\b c)"}, R"("a\\b c")"}, // backslashes before no quote stay single
        {{"\"", "\"\""}, R"("\"" "\"\"")"},
        {{"Has\xB3o", "$(id); `x` | &"}, "Has\xB3o \"$(id); `x` | &\""},
    };
    for (const Case& c : cases) {
        const std::string line = plat::process::join_command_line(c.arguments);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(plat::process::split_command_line(line), c.arguments) << line;
    }
}

} // namespace
