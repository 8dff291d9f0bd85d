// Libraries opened at run time: functions found by name, and what went wrong kept for a
// message when a library is missing or lacks a function.
#include "kernel/run_time_library.h"

#include <gtest/gtest.h>

#include <cstring>

using plat::kernel::RunTimeLibrary;

TEST(RunTimeLibrary, FindsFunctionsAndNamesWhatIsMissing) {
    RunTimeLibrary c("libc.so.6");
    decltype(&std::strlen) length = nullptr;
    c.find(length, "strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    EXPECT_TRUE(c.loaded());

    decltype(&std::strlen) missing = &std::strlen;
    c.find(missing, "tlg_no_such_function");
    EXPECT_EQ(missing, nullptr);
    EXPECT_FALSE(c.loaded());
    EXPECT_EQ(c.failure(), "libc.so.6 lacks tlg_no_such_function");
    c.fail("a later reason");
    EXPECT_EQ(c.failure(), "libc.so.6 lacks tlg_no_such_function"); // the first one stays

    // A library that is not there finds nothing, not even what the process itself has.
    RunTimeLibrary gone("libtlg-not-installed.so.0");
    EXPECT_FALSE(gone.loaded());
    EXPECT_NE(gone.failure().find("libtlg-not-installed.so.0"), std::string::npos);
    decltype(&std::strlen) none = &std::strlen;
    gone.find(none, "strlen");
    EXPECT_EQ(none, nullptr);
}
