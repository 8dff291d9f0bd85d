/*
 * Pins down how Settings keeps its record in TovoLiteGuard.cfg: the exact bytes and key order, the
 * file's access rights, what a load accepts and when a save is refused. A Settings object saves
 * itself when it is destroyed, so the inner blocks matter: closing one writes the file that the
 * next lines inspect. put and get go around Settings to plant and read raw bytes in the current
 * folder.
 */
#include "settings/settings.h"

#include "tests/support/file_bytes.h"
#include "tests/support/permission_rules.h"
#include "tests/support/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class SettingsFile : public ::testing::Test {
protected:
    // The locale decides the default iLang, 1 for English and 0 for Polish, so it is fixed here to
    // make the default file predictable.
    SettingsFile() {
        if (const char* old = std::getenv("LC_ALL")) old_locale_ = old;
        ::setenv("LC_ALL", "en_US.UTF-8", 1);
    }
    ~SettingsFile() override {
        // An LC_ALL that was set but empty is treated like one that was not set.
        if (old_locale_.empty())
            ::unsetenv("LC_ALL");
        else
            ::setenv("LC_ALL", old_locale_.c_str(), 1);
    }

    static void put(const std::string& text) {
        std::ofstream("TovoLiteGuard.cfg", std::ios::binary) << text;
    }
    static std::string get() { return tlg::test::ReadFile("TovoLiteGuard.cfg"); }

    // Only iLang varies. The last line has no line break after it, which the byte-for-byte
    // comparison depends on.
    static std::string default_file(int lang) {
        return "[TovoLiteGuard]\r\niAction1=0\r\niAction2=4\r\nbArchives=1\r\nbConverters=1\r\n"
               "iHeur=2\r\nbUpdate=1\r\nbDesktop=0\r\niLang=" +
               std::to_string(lang) +
               "\r\nbMActivate=1\r\nbRunTovoCheck=1\r\nProxyAdres=\r\nProxyPort=0\r\n"
               "ProxyUser=\r\nProxyPass=\r\nbUseProxy=0";
    }

    tlg::test::ScratchFolder scratch;
    std::string old_locale_;
};

// The file holds the proxy password: made new, it is the user's alone whatever the umask
// allows; a file that exists keeps the access its owner gave it (the scanner shares it).
TEST_F(SettingsFile, ANewFileIsTheUsersAloneAnExistingOneKeepsItsAccess) {
    // With an empty mask the resulting mode comes from the saving code alone. The checks below do
    // not abort the test, so the old mask is put back even when one fails.
    const mode_t old_mask = ::umask(0);
    struct stat st {};
    {
        Settings settings;
        settings.ProxyPass = "secret";
    }
    ::stat("TovoLiteGuard.cfg", &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ::chmod("TovoLiteGuard.cfg", 0640);
    { Settings settings; }
    ::stat("TovoLiteGuard.cfg", &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ::umask(old_mask);
}

TEST_F(SettingsFile, DefaultRecordWritesTheDefaultFileByteForByte) {
    { Settings settings; } // saved when it goes away
    EXPECT_EQ(get(), default_file(1));
    struct stat st {};
    ::stat("TovoLiteGuard.cfg", &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // it holds the proxy password

    ::setenv("LC_ALL", "pl_PL.UTF-8", 1);
    // Built after the locale changed, and saved explicitly because the file is read while the
    // object still exists.
    Settings polish;
    EXPECT_EQ(polish.Save(), 1);
    EXPECT_EQ(get(), default_file(0));
}

TEST_F(SettingsFile, LoadTakesKeysInAnyOrderAndSaveRestoresTheOrder) {
    // No section line, mixed line ends, shuffled keys, a comment and an unknown key: all of it has
    // to load.
    put("scanner comment\r\nbUseProxy=1\nProxyPass=tajne has\xB3o\nProxyUser=jan\r\n"
        "ProxyPort=3128\r\nProxyAdres=proxy.example \r\nunknown=5\r\niAction1=-3\r\n"
        "iAction2=7\r\nbArchives=0\r\nbConverters=0\r\niHeur=1\r\nbUpdate=0\r\nbDesktop=1\r\n"
        "iLang=0\r\nbMActivate=0\r\nbRunTovoCheck=0");
    Settings settings;
    settings.Load();
    EXPECT_EQ(settings.iAction1, 0); // -3 reads as 0
    EXPECT_EQ(settings.iAction2, 7);
    EXPECT_EQ(settings.ProxyAdres, "proxy.example "); // the blank stays
    EXPECT_EQ(settings.ProxyPass, "tajne has\xB3o");
    EXPECT_EQ(settings.ProxyPort, 3128);
    EXPECT_EQ(settings.bUseProxy, 1);
    // Nothing has called Save and the object is still alive, so Load itself rewrote the file,
    // dropping the comment and the unknown key.
    EXPECT_EQ(get(), "[TovoLiteGuard]\r\niAction1=0\r\niAction2=7\r\nbArchives=0\r\n"
                     "bConverters=0\r\niHeur=1\r\nbUpdate=0\r\nbDesktop=1\r\niLang=0\r\n"
                     "bMActivate=0\r\nbRunTovoCheck=0\r\nProxyAdres=proxy.example \r\n"
                     "ProxyPort=3128\r\nProxyUser=jan\r\nProxyPass=tajne has\xB3o\r\nbUseProxy=1");
}

TEST_F(SettingsFile, LoadWithoutAFileKeepsTheFieldsAndCreatesIt) {
    Settings settings;
    // Not the default of 2, so a Load that reset the fields would be noticed.
    settings.iHeur = 9;
    settings.Load();
    EXPECT_EQ(settings.iHeur, 9);
    EXPECT_NE(get().find("\r\niHeur=9\r\n"), std::string::npos);
}

TEST_F(SettingsFile, ATextValueCanShadowTheKeysAfterIt) {
    {
        Settings settings;
        settings.ProxyAdres = "host ProxyPort=99 ProxyUser=eve";
        settings.ProxyPort = 8080;
        settings.ProxyUser = "jan";
        settings.iLang = 0;
    }
    Settings again;
    again.Load();
    // The first match in the text counts, even inside another value. ProxyAdres is written before
    // ProxyPort, so "ProxyPort=99" within it is found ahead of the real line with 8080.
    EXPECT_EQ(again.ProxyPort, 99);
    EXPECT_EQ(again.ProxyUser, "eve");
    EXPECT_EQ(again.iLang, 0); // the keys before the first text cannot be shadowed
}

TEST_F(SettingsFile, LoadInAReadOnlyFolderKeepsTheFileAndTheValues) {
    tlg::test::PermissionsApply permissions;
    // Deliberately incomplete, so any rewrite would change the bytes.
    const std::string hand_made = "iAction2=6\r\nProxyAdres=p";
    put(hand_made);
    const auto before = fs::last_write_time("TovoLiteGuard.cfg");
    // Without write permission on the folder no file can be created or replaced in it.
    fs::permissions(".", fs::perms(0500));
    {
        Settings settings;
        settings.Load();
        EXPECT_EQ(settings.iAction2, 6);
        EXPECT_EQ(settings.ProxyAdres, "p");
        // The destructor tries once more at the end of the block, and that attempt must leave the
        // file alone too.
        EXPECT_EQ(settings.Save(), 0);
    }
    fs::permissions(".", fs::perms(0700));
    EXPECT_EQ(get(), hand_made);
    EXPECT_EQ(fs::last_write_time("TovoLiteGuard.cfg"), before);
    // A single entry shows that no temporary file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 1);
}

TEST_F(SettingsFile, SaveKeepsTheFormatWithinItsLimits) {
    Settings settings;
    // A line break in a value would add lines; the value ends where a load would end it.
    settings.ProxyUser = std::string("jan\r\nbUseProxy=1\0x", 19);
    ASSERT_EQ(settings.Save(), 1);
    const std::string written = get();
    EXPECT_NE(written.find("\r\nProxyUser=jan\r\nProxyPass="), std::string::npos);
    // Sixteen lines with no break after the last make 15; the line smuggled into ProxyUser would
    // have made it 16.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 15);

    // The whole text may not exceed 4095 bytes: such a record is not written.
    settings.ProxyUser = "jan";
    // The text in written has the same user and an empty password, so its size is exactly what the
    // other bytes take up.
    settings.ProxyPass = std::string(4095 - written.size(), 'p'); // exactly 4095
    EXPECT_EQ(settings.Save(), 1);
    settings.ProxyPass += 'p';
    const std::string at_limit = get();
    EXPECT_EQ(at_limit.size(), 4095u);
    // One byte more, 4096, is refused, and the file keeps the record saved before.
    EXPECT_EQ(settings.Save(), 0);
    EXPECT_EQ(get(), at_limit);
    settings.ProxyPass.clear(); // the destructor's save then succeeds
}

} // namespace
