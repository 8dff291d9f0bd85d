// Libraries opened at run time: functions found by name, what went wrong kept for a message
// when a library is missing or lacks a function, and libraries taken from the system's
// folders only, whatever LD_LIBRARY_PATH and the current folder hold.
#include "kernel/run_time_library.h"
#include "net/curl_library.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

using plat::kernel::LibraryTable;
using plat::kernel::RunTimeLibrary;
namespace fs = std::filesystem;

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

namespace {

struct CFunctions {
    decltype(&std::strlen) strlen = nullptr;
    decltype(&std::strlen) missing = nullptr;
};

int g_set_ups = 0;

void find_strlen(RunTimeLibrary& c, CFunctions& functions) {
    c.find(functions.strlen, "strlen");
}

void find_strlen_and_a_missing_one(RunTimeLibrary& c, CFunctions& functions) {
    find_strlen(c, functions);
    c.find(functions.missing, "tlg_no_such_function");
}

const char* set_up_well(const CFunctions& functions) {
    ++g_set_ups;
    return functions.strlen("four") == 4 ? nullptr : "strlen miscounts";
}

const char* set_up_badly(const CFunctions&) {
    ++g_set_ups;
    return "the set-up failed";
}

} // namespace

// The table is there only with every function found and the set-up done; the set-up runs once
// every function is found, and its reason is the failure.
TEST(RunTimeLibrary, ATableIsThereOnlyWithEveryFunctionAndItsSetUpDone) {
    struct Case {
        const char* soname;
        LibraryTable<CFunctions>::FindAll find_all;
        LibraryTable<CFunctions>::SetUp set_up;
        bool there;
        int set_ups;
        const char* failure; // a part of it
    };
    const Case cases[] = {
        {"libc.so.6", find_strlen, nullptr, true, 0, ""},
        {"libc.so.6", find_strlen, set_up_well, true, 1, ""},
        {"libc.so.6", find_strlen, set_up_badly, false, 1, "the set-up failed"},
        {"libc.so.6", find_strlen_and_a_missing_one, set_up_well, false, 0,
         "libc.so.6 lacks tlg_no_such_function"},
        {"libtlg-not-installed.so.0", find_strlen, set_up_well, false, 0,
         "libtlg-not-installed.so.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        g_set_ups = 0;
        const LibraryTable<CFunctions> table(c.soname, c.find_all, c.set_up);
        EXPECT_EQ(g_set_ups, c.set_ups);
        EXPECT_NE(table.failure().find(c.failure), std::string::npos) << table.failure();
        if (!c.there) {
            EXPECT_EQ(table.functions(), nullptr);
            continue;
        }
        ASSERT_NE(table.functions(), nullptr) << table.failure();
        EXPECT_EQ(table.failure(), "");
        EXPECT_EQ(table.functions()->strlen("three"), 5u);
    }
}

TEST(RunTimeLibrary, TakesTheFirstFolderThatHoldsTheLibrary) {
    const tlg::test::TempDir temp;
    const fs::path scratch = temp.Path();
    fs::create_directories(scratch / "empty");
    fs::create_directories(scratch / "holds");
    fs::copy_file(TLG_PLANTED_LIBRARY, scratch / "holds" / "libtlg-order.so.1");

    RunTimeLibrary library("libtlg-order.so.1",
                           {(scratch / "empty").string(), (scratch / "holds").string()});
    int (*planted)() = nullptr;
    library.find(planted, "tlg_planted_library");
    ASSERT_TRUE(library.loaded()) << library.failure();
    EXPECT_EQ(planted(), 1);
    EXPECT_EQ(library.path(), (scratch / "holds" / "libtlg-order.so.1").string());

    RunTimeLibrary nowhere("libtlg-order.so.1", {(scratch / "empty").string()});
    EXPECT_FALSE(nowhere.loaded());
    EXPECT_EQ(nowhere.path(), "");
}

// This test runs with "LD_LIBRARY_PATH=:/nonexistent": its empty element is the current
// folder, where a library named libcurl.so.4 waits.
TEST(RunTimeLibrary, APlantedLibcurlInTheCurrentFolderIsNeverLoaded) {
    const char* search = std::getenv("LD_LIBRARY_PATH");
    ASSERT_NE(search, nullptr);
    ASSERT_EQ(search[0], ':') << "the test needs an empty LD_LIBRARY_PATH element";

    const tlg::test::TempDir temp;
    const fs::path folder = temp.Path();
    fs::copy_file(TLG_PLANTED_LIBRARY, folder / "libcurl.so.4");
    fs::copy_file(TLG_PLANTED_LIBRARY, folder / "libtlg-planted.so.1");
    const fs::path started_in = fs::current_path();
    fs::current_path(folder);
    const fs::path marker = folder / "planted-library-ran";

    // The plant works: a bare name finds the current folder's library.
    void* bare = dlopen("libtlg-planted.so.1", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(bare, nullptr) << dlerror();
    ASSERT_TRUE(fs::exists(marker));
    fs::remove(marker);

    EXPECT_NE(plat::net::curl::library(), nullptr) << plat::net::curl::load_failure();
    EXPECT_FALSE(fs::exists(marker)) << "the planted libcurl.so.4 ran";
    RunTimeLibrary curl("libcurl.so.4");
    EXPECT_TRUE(curl.path().starts_with("/usr/lib") || curl.path().starts_with("/lib"))
        << curl.path();
    EXPECT_FALSE(fs::exists(marker));

    fs::current_path(started_in);
}
