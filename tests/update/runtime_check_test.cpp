#include "tests/update/update_run_fixture.h"

#include "tests/support/nginx_server.h"
#include "tests/support/permission_rules.h"
#include "tests/support/test_addresses.h"
#include "update/sha256.h"

namespace tlg::test {
namespace {

constexpr const char* kKey = "Software\\TovoNet\\TovoLiteGuard";

class RuntimeCheckTest : public UpdateRunTest {
protected:
    void SetUp() override {
        // The base class prepares the scratch folders and the registry first. The marker is then
        // set to "no", as "si" would skip the search, and the two variables are removed so that
        // the machine's own settings do not decide.
        UpdateRunTest::SetUp();
        WriteRegistryString(HKEY_CURRENT_USER, kKey, "VCREDIST", "no");
        for (const char* name : {"SystemRoot", "windir"})
            ::unsetenv(name);
    }
    void TearDown() override {
        ::unsetenv("SystemRoot");
        ::unsetenv("windir");
        UpdateRunTest::TearDown();
    }
    // The content of the file plays no part; the version is read from the name of the folder.
    void AddLibrary(const fs::path& windows, const std::string& folder) {
        WriteText(windows / "WinSxS" / folder / "msvcp80.dll", "library");
    }
    static std::string Marker() {
        std::string text;
        ReadRegistryString(HKEY_CURRENT_USER, kKey, "VCREDIST", text);
        return text;
    }
};

TEST_F(RuntimeCheckTest, FindsALibraryAtTheLeastVersionOrLater) {
    const fs::path windows = scratch_.drive_c() / "windows";
    struct Case {
        const char* folder;
        int result;
    };
    // Versions are compared as numbers. 4053 is later than 762, although it would come first as
    // plain text.
    const Case cases[] = {
        {"x86_Microsoft.VC80.CRT_1fc8b3b9a1e18e3b_8.0.50727.42_x-ww_0de06acd", 0},
        {"x86_Microsoft.VC80.CRT_1fc8b3b9a1e18e3b_8.0.50727.762_x-ww_6b128700", 1},
        {"x86_Microsoft.VC80.CRT_1fc8b3b9a1e18e3b_8.0.50727.4053_x-ww_e6967989", 1},
        {"x86_8.0.50727.9999_x-ww", 0}, // two "_" in the path below the search folder
    };
    for (const Case& c : cases) {
        // Removes the library of the case before, which would otherwise still be found.
        fs::remove_all(windows);
        AddLibrary(windows, c.folder);
        // The highest version of all, but without the library it must not count. Otherwise the
        // cases that expect 0 would give 1.
        fs::create_directories(windows / "WinSxS" / "x86_a_b_9.9.9.9_c_d"); // no library in it
        EXPECT_EQ(CheckRuntimeLibraries(), c.result) << c.folder;
    }
}

TEST_F(RuntimeCheckTest, TheWindowsFolderComesFromTheEnvironment) {
    const char* const good = "x86_crt_hash_8.0.50727.762_x-ww_tag";
    struct Case {
        const char* systemRoot;
        const char* windir;
        const char* folder; // below drive C:
    };
    // In the first case the library lies only where SystemRoot points, so SystemRoot goes before
    // windir. A backslash at the end is accepted.
    const Case cases[] = {
        {"C:\\WINDOWS", "C:\\other", "WINDOWS"},
        {"C:\\Sys\\", nullptr, "Sys"},
        {nullptr, "C:\\WIN", "WIN"},
        {nullptr, "C", "windows"}, // too short: the default
        {nullptr, nullptr, "windows"},
    };
    for (const Case& c : cases) {
        // The whole drive is emptied, so only the folder of this case can give a 1.
        fs::remove_all(scratch_.drive_c());
        AddLibrary(scratch_.drive_c() / c.folder, good);
        c.systemRoot ? ::setenv("SystemRoot", c.systemRoot, 1) : ::unsetenv("SystemRoot");
        c.windir ? ::setenv("windir", c.windir, 1) : ::unsetenv("windir");
        EXPECT_EQ(CheckRuntimeLibraries(), 1) << c.folder;
    }
    fs::remove_all(scratch_.drive_c());
    EXPECT_EQ(CheckRuntimeLibraries(), 0);
    // With no library left the result depends on the marker alone, and only "si" in lower case
    // counts.
    WriteRegistryString(HKEY_CURRENT_USER, kKey, "VCREDIST", "SI");
    EXPECT_EQ(CheckRuntimeLibraries(), 0);
    WriteRegistryString(HKEY_CURRENT_USER, kKey, "VCREDIST", "si");
    EXPECT_EQ(CheckRuntimeLibraries(), 1);
}

TEST_F(RuntimeCheckTest, VersionKeys) {
    struct Case {
        const char* path;
        const char* key;
    };
    // Each part is filled up with zeros to eight places, so 762 becomes 00000762 and 42 becomes
    // 00000042. Keys made this way sort as text in the order of their numbers. A part is taken
    // only if a "." or "_" follows it.
    const Case cases[] = {
        {"C:\\w\\WinSxS\\x86_name_hash_8.0.50727.762_x-ww_tag\\msvcp80.dll",
         "00000008000000000005072700000762"},
        {"C:\\w\\WinSxS\\x86_name_hash_8.0.50727.42_x-ww_tag\\msvcp80.dll",
         "00000008000000000005072700000042"},
        {"a_b_c_1.2", "0000000b0000000c00000001"}, // any characters count; "2" is never ended
        {"_a_b", ""},                              // the first character is never looked at
        {"x_123456789.1_c_d", "123456789000000010000000c"}, // long numbers stay as they are
    };
    for (const Case& c : cases)
        EXPECT_EQ(RuntimeVersionKey(c.path), c.key) << c.path;
}

TEST_F(RuntimeCheckTest, InstallsOnlyAPinnedInstallerOfMoreThan2000000Bytes) {
    const fs::path served = scratch_.root() / "www" / "download" / "windows" / "vcredist_x86.exe";
    tlg::test::NginxServer nginx(tlg::test::kRuntimeInstallerWebAddress,
                                 (scratch_.root() / "www").string());
    // A program that leaves a trace when it runs, padded to the size asked for.
    auto installer = [](std::size_t size) {
        std::string body = "#!/bin/sh\n: > ran\nexit 0\n#";
        body.resize(size, 'x');
        return body;
    };
    struct Case {
        std::size_t size;
        bool pinned;
        bool installed;
    };
    const Case cases[] = {
        {2000000, true, false},
        {2000001, false, false},
        {2000001, true, true},
    };
    for (const Case& c : cases) {
        WriteRegistryString(HKEY_CURRENT_USER, kKey, "VCREDIST", "no");
        fs::remove("vcredist_x86.exe");
        fs::remove("ran");
        const std::string body = installer(c.size);
        WriteText(served, body);
        const std::string digest = Sha256Hex(body.data(), body.size());
        SetRuntimeInstallerSettings({nginx.HostPort(), {c.pinned ? digest : std::string(64, '0')}});

        EXPECT_EQ(InstallRuntimeLibraries(), 1);
        EXPECT_EQ(fs::exists("vcredist_x86.exe"), c.installed) << c.size;
        EXPECT_EQ(fs::exists("ran"), c.installed) << c.size;
        EXPECT_EQ(Marker(), c.installed ? "si" : "no") << c.size;
        EXPECT_EQ(g_UpdateProgress.strStatus.Get(), "Downloading system libraries...");
    }
    EXPECT_EQ(CheckRuntimeLibraries(), 1) << "the marker skips the search from now on";
}

// With no installer digest pinned (the default build) nothing could be started, so nothing is
// fetched: the run-time host sees no request, and the marker stays unset for a later build.
TEST_F(RuntimeCheckTest, WithoutAPinnedDigestNothingIsFetched) {
    const fs::path www = scratch_.root() / "www";
    WriteText(www / "download" / "windows" / "vcredist_x86.exe", std::string(2000001, 'x'));
    tlg::test::NginxServer nginx(tlg::test::kRuntimeUnpinnedWebAddress, www.string());
    SetRuntimeInstallerSettings({nginx.HostPort(), {}});
    g_UpdateProgress.strStatus.Set("before");

    EXPECT_EQ(InstallRuntimeLibraries(), 1);
    EXPECT_TRUE(nginx.RequestedPaths().empty());
    EXPECT_FALSE(fs::exists("vcredist_x86.exe"));
    EXPECT_EQ(Marker(), "no");
    EXPECT_EQ(g_UpdateProgress.strStatus.Get(), "before") << "no download is announced";
}

// What is started is the installer just written, never a file that lay there before, and the
// marker says that an installer was started, not merely that one was fetched.
TEST_F(RuntimeCheckTest, StartsOnlyTheInstallerJustWrittenAndRecordsOnlyAStart) {
    const fs::path www = scratch_.root() / "www";
    const fs::path trace = scratch_.root() / "trace";
    tlg::test::NginxServer nginx(tlg::test::kRuntimeStartWebAddress, www.string());
    // A program that notes its name in the trace, padded past the least size.
    auto program = [&](const std::string& name) {
        std::string body = "#!/bin/sh\necho " + name + " >> '" + trace.string() + "'\nexit 0\n#";
        body.resize(2000001, 'x');
        return body;
    };
    struct Case {
        const char* name;
        std::string served;
        bool folderWritable;
    };
    const Case cases[] = {
        // A planted program lies where the installer goes, and the installer cannot be written.
        {"folder not writable", program("served"), false},
        // The installer is written but is no program this system can start.
        {"cannot be started", std::string(2000001, 'x'), true},
    };
    for (const Case& c : cases) {
        WriteRegistryString(HKEY_CURRENT_USER, kKey, "VCREDIST", "no");
        fs::remove(trace);
        WriteText(www / "download" / "windows" / "vcredist_x86.exe", c.served);
        SetRuntimeInstallerSettings(
            {nginx.HostPort(), {Sha256Hex(c.served.data(), c.served.size())}});
        WriteText("vcredist_x86.exe", program("planted"));
        fs::permissions("vcredist_x86.exe", fs::perms::owner_all);
        if (!c.folderWritable) {
            fs::permissions(scratch_.work(), fs::perms::owner_read | fs::perms::owner_exec);
            const PermissionsApply permissions;
            EXPECT_EQ(InstallRuntimeLibraries(), 1) << c.name;
            fs::permissions(scratch_.work(), fs::perms::owner_all);
        } else {
            EXPECT_EQ(InstallRuntimeLibraries(), 1) << c.name;
            EXPECT_EQ(ReadText("vcredist_x86.exe"), c.served) << c.name;
        }
        EXPECT_FALSE(fs::exists(trace)) << c.name << ": " << ReadText(trace);
        EXPECT_EQ(Marker(), "no") << c.name;
    }
}

// The published digests of the empty text and of "abc" tie the function to the standard. The
// installer tests above compute their pinned digests with it and could not notice a wrong one.
TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha256Hex("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc", 3),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
} // namespace tlg::test
