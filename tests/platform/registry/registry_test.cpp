#include "registry/hive.h"
#include "registry/hive_store.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "win32/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace plat::registry;

namespace {

constexpr const char* kKey = "Software\\TovoNet\\TovoLiteGuard";

// Points both hives into a temporary folder for the test.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", (root_ / "user").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", ("relative:" + (root_ / "machine").string()).c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_CONFIG_DIRS");
    }

    static LSTATUS set(HKEY root, const char* name, DWORD type, std::string_view bytes) {
        HKEY key = nullptr;
        LSTATUS status = RegCreateKeyExA(root, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (status != ERROR_SUCCESS) return status;
        status = RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                static_cast<DWORD>(bytes.size()));
        RegCloseKey(key);
        return status;
    }

    // The value's type and bytes as a query with a buffer of the given size sees them.
    static LSTATUS query(HKEY root, const char* name, DWORD& type, std::string& bytes,
                         DWORD capacity = 64) {
        HKEY key = nullptr;
        LSTATUS status = RegOpenKeyExA(root, kKey, 0, KEY_READ, &key);
        if (status != ERROR_SUCCESS) return status;
        bytes.assign(capacity, '\x7F');
        DWORD size = capacity;
        status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()),
                                  &size);
        bytes.resize(status == ERROR_SUCCESS ? size : 0);
        RegCloseKey(key);
        return status;
    }

    static std::string read_text(const fs::path& path) { return tlg::test::ReadFile(path); }

    const tlg::test::TempDir folder_;
    const fs::path root_ = folder_.Path();
};

TEST_F(RegistryTest, ValuesKeepTheirTypeAndBytes) {
    struct Case {
        const char* name;
        DWORD type;
        std::string bytes;
    };
    const Case cases[] = {
        {"VCREDIST", REG_SZ, "si"}, // stored without a terminating zero
        {"RootPath", REG_SZ, std::string("D:\\Scan\0", 8)},
        {"Expand", REG_EXPAND_SZ, std::string("%SystemRoot%\0", 13)},
        {"Count", REG_DWORD, std::string("\x2A\0\0\0", 4)},
        {"Odd name %\r\n", REG_BINARY, std::string("\0 \xFF%\n", 5)},
    };
    for (const Case& c : cases)
        ASSERT_EQ(set(HKEY_CURRENT_USER, c.name, c.type, c.bytes), ERROR_SUCCESS) << c.name;
    for (const Case& c : cases) {
        DWORD type = 0;
        std::string bytes;
        ASSERT_EQ(query(HKEY_CURRENT_USER, c.name, type, bytes), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
    }
    // Names compare without regard to case, and a string stored without its zero gets one
    // behind it in the caller's buffer.
    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\tovonet\\TovoLiteGuard", 0, KEY_READ, &key),
        ERROR_SUCCESS);
    char text[8];
    std::memset(text, 'x', sizeof text);
    DWORD size = sizeof text;
    EXPECT_EQ(
        RegQueryValueExA(key, "vcredist", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(size, 2u);
    EXPECT_STREQ(text, "si");
    RegCloseKey(key);
}

TEST_F(RegistryTest, SizesMissingValuesAndHandles) {
    ASSERT_EQ(set(HKEY_CURRENT_USER, "RootPath", REG_SZ, "C:\\Program Files"), ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "RootPath", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 16u);
    BYTE small[4];
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "RootPath", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, small, &size), ERROR_FILE_NOT_FOUND);

    // A key opened for reading cannot take values; a closed handle is refused.
    const BYTE one = '1';
    EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_SZ, &one, 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    // Keys on the path of a created key exist; others do not; the hives are separate.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tovo", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(fs::exists(root_ / "user/tovoliteguard/registry/user.reg"));

    ASSERT_EQ(set(HKEY_LOCAL_MACHINE, "RootPath", REG_SZ, "D:\\Scan"), ERROR_SUCCESS);
    EXPECT_TRUE(fs::exists(root_ / "machine/tovoliteguard/registry/machine.reg"));
}

// The machine's hive is looked for in every folder of XDG_CONFIG_DIRS in order, as a desktop
// that puts a folder of its own before /etc/xdg has it; the first that holds one is used.
TEST_F(RegistryTest, TheMachineHiveIsTheFirstOneAlongXdgConfigDirs) {
    const std::string desktop = (root_ / "desktop").string();
    const std::string second = (root_ / "second").string();
    const std::string third = (root_ / "third").string();
    const auto hive_in = [](const std::string& folder) {
        return folder + "/tovoliteguard/registry/machine.reg";
    };
    struct Case {
        std::string dirs;
        std::string path; // the hive's file
    };
    const Case cases[] = {
        {desktop + ":" + second + ":" + third, hive_in(second)}, // the first that holds one
        {"relative:" + desktop + "::" + third + ":" + second, hive_in(third)},
        {third + ":" + second, hive_in(third)},
        {desktop + ":" + root_.string() + "/none", hive_in(desktop)}, // none: the first folder
        {"relative:", "/etc/xdg/tovoliteguard/registry/machine.reg"},
    };
    for (const std::string& folder : {second, third}) {
        ::setenv("XDG_CONFIG_DIRS", folder.c_str(), 1);
        ASSERT_EQ(set(HKEY_LOCAL_MACHINE, "RootPath", REG_SZ, folder), ERROR_SUCCESS);
    }
    for (const Case& c : cases) {
        ::setenv("XDG_CONFIG_DIRS", c.dirs.c_str(), 1);
        EXPECT_EQ(hive_file_path(HiveId::local_machine), c.path) << c.dirs;
    }

    // Values come from that hive, and a write goes back to it.
    ::setenv("XDG_CONFIG_DIRS", (desktop + ":" + second + ":" + third).c_str(), 1);
    DWORD type = 0;
    std::string bytes;
    ASSERT_EQ(query(HKEY_LOCAL_MACHINE, "RootPath", type, bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, second);
    ASSERT_EQ(set(HKEY_LOCAL_MACHINE, "Path", REG_SZ, "x"), ERROR_SUCCESS);
    EXPECT_TRUE(fs::exists(hive_in(second)));
    EXPECT_FALSE(fs::exists(hive_in(desktop)));
    ::setenv("XDG_CONFIG_DIRS", third.c_str(), 1);
    EXPECT_EQ(query(HKEY_LOCAL_MACHINE, "Path", type, bytes), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ADamagedHiveReadsAsEmptyAndIsKeptBeforeAWrite) {
    ASSERT_EQ(set(HKEY_CURRENT_USER, "VCREDIST", REG_SZ, "si"), ERROR_SUCCESS);
    const fs::path file = *hive_file_path(HiveId::current_user);
    const std::string damaged = read_text(file).substr(0, 30) + "\x01garbage";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;

    DWORD type = 0;
    std::string bytes;
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(set(HKEY_CURRENT_USER, "RootPath", REG_SZ, "x"), ERROR_SUCCESS);
    EXPECT_EQ(query(HKEY_CURRENT_USER, "RootPath", type, bytes), ERROR_SUCCESS);
    EXPECT_EQ(query(HKEY_CURRENT_USER, "VCREDIST", type, bytes), ERROR_FILE_NOT_FOUND);
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        if (name.starts_with("user.reg.damaged-")) {
            ++kept;
            EXPECT_EQ(read_text(entry.path()), damaged);
        }
    }
    EXPECT_EQ(kept, 1);
}

// The writer's temporary file is made new: a link put under its fixed name is removed, never
// written through, and never renamed into the hive's place.
TEST_F(RegistryTest, TheWriterNeverWritesThroughALinkAtItsTemporaryName) {
    ASSERT_EQ(set(HKEY_CURRENT_USER, "VCREDIST", REG_SZ, "si"), ERROR_SUCCESS);
    const fs::path file = *hive_file_path(HiveId::current_user);
    const fs::path outside = root_ / "outside";
    std::ofstream(outside, std::ios::binary) << "theirs";
    fs::create_symlink(outside, file.string() + ".tmp");

    ASSERT_EQ(set(HKEY_CURRENT_USER, "RootPath", REG_SZ, "x"), ERROR_SUCCESS);
    EXPECT_EQ(read_text(outside), "theirs");
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    DWORD type = 0;
    std::string bytes;
    EXPECT_EQ(query(HKEY_CURRENT_USER, "VCREDIST", type, bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, "si");
}

std::string writer_value_name(int writer, int value) {
    std::string name = "w";
    name += std::to_string(writer);
    name += 'v';
    name += std::to_string(value);
    return name;
}

TEST_F(RegistryTest, ConcurrentWritersLoseNoValue) {
    constexpr int kWriters = 4;
    constexpr int kValuesEach = 20;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int v = 0; v < kValuesEach; ++v) {
                const std::string name = writer_value_name(w, v);
                if (set(HKEY_CURRENT_USER, name.c_str(), REG_SZ, name) != ERROR_SUCCESS) ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const Hive hive = read_hive(HiveId::current_user);
    for (int w = 0; w < kWriters; ++w)
        for (int v = 0; v < kValuesEach; ++v) {
            const std::string name = writer_value_name(w, v);
            const Value* value = hive.find_value(kKey, name);
            ASSERT_NE(value, nullptr) << name;
            EXPECT_EQ(value->bytes(), name);
        }
}

TEST(RegistryHiveFormat, MalformedTextsAreRefused) {
    const char* const texts[] = {
        "",
        "tlg-registry 2\n",
        "tlg-registry 1",                          // header without its line feed
        "tlg-registry 1\n1 a b\n",                 // a value before any key
        "tlg-registry 1\n[k]\n1 a b",              // a cut last line
        "tlg-registry 1\n[k]\n1 a\n",              // a missing field
        "tlg-registry 1\n[k]\n1 a b c\n",          // one field too many
        "tlg-registry 1\n[k]\nx a b\n",            // a type that is no number
        "tlg-registry 1\n[k]\n01 a b\n",           // a number written two ways
        "tlg-registry 1\n[k]\n4294967296 a b\n",   // more than 32 bits
        "tlg-registry 1\n[k]\n1 a %4\n",           // a cut escape
        "tlg-registry 1\n[k]\n1 a %41\n",          // an escape of a plain byte
        "tlg-registry 1\n[k]\n1 a %0a\n",          // a lower-case escape
        "tlg-registry 1\n[k]\n1 a b\n1 A c\n",     // a value named twice
        "tlg-registry 1\n[k]\n[K]\n",              // a key named twice
        "tlg-registry 1\n[a]\n[b%20c]\n[B%20C]\n", // ... also apart
        "tlg-registry 1\n[k]\n1 a%20b x\n1 c y\n1 A%20B z\n",
        "tlg-registry 1\n[\\k]\n", // a path that is not in its normal form
        "tlg-registry 1\n[k\n",
    };
    for (const char* text : texts)
        EXPECT_FALSE(parse_hive(text).has_value()) << text;
}

TEST(RegistryHiveFormat, EveryByteSurvivesTheFile) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    Hive hive;
    hive.set_value("a b\\c%d", all, 7, all);
    hive.set_value("", "", REG_SZ, "");
    const std::string text = format_hive(hive);
    const auto back = parse_hive(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, hive);
    // Looked up by its plain path and name, in any case, the value gives its bytes back.
    const Value* value = back->find_value("A B\\C%D", all);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, 7u);
    EXPECT_EQ(value->bytes(), all);
    EXPECT_TRUE(back->has_key("a B"));
    EXPECT_FALSE(back->has_key("a"));
}

} // namespace
