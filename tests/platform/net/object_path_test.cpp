#include "net/object_path.h"

#include <gtest/gtest.h>

namespace {

TEST(RequestTarget, EncodesWhatMayNotStandInAPath) {
    struct Case {
        const char* object;
        const char* target;
    };
    const Case cases[] = {
        {"/download/tlgrep.ini", "/download/tlgrep.ini"},
        {"download/windows/vcredist_x86.exe", "/download/windows/vcredist_x86.exe"},
        {"", "/"},
        {"/dl/a b.txt", "/dl/a%20b.txt"},
        {"/dl/sub\\x.dll", "/dl/sub%5Cx.dll"},
        {"/dl/100%.txt", "/dl/100%25.txt"},
        {"/dl/a?b#c", "/dl/a%3Fb%23c"},
        {"/dl/\"<>[]^`{|}", "/dl/%22%3C%3E%5B%5D%5E%60%7B%7C%7D"},
        {"/dl/x\r\nHost: evil", "/dl/x%0D%0AHost:%20evil"},
        {"/dl/(a)+b,c;d=e!$&'*~@:", "/dl/(a)+b,c;d=e!$&'*~@:"},
        {"/dl/\xB3\xF3\x64\xBF", "/dl/%C5%82%C3%B3d%C5%BC"}, // Windows-1250 "łódż" as UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::net::request_target(c.object), c.target) << c.object;
}

} // namespace
