#include "tests/e2e/test_user.h"

#include "tests/support/file_bytes.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace tlg::test {
namespace {

// The hive files' escape: bytes outside "!".."~" and "%" itself as %XX.
std::string Escape(const std::string& text) {
    std::string out;
    // The unsigned type matters: as a negative char, a byte above 0x7F would be widened and print
    // more than two hex digits. "a b%" becomes "a%20b%25".
    for (unsigned char c : text) {
        if (c < '!' || c > '~' || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

constexpr const char* kRegSz = "1";

void WriteHive(const std::string& path, const std::string& key,
               const std::vector<std::pair<std::string, std::string>>& values) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream hive(path, std::ios::binary);
    hive << "tlg-registry 1\n[" << Escape(key) << "]\n";
    for (const auto& [name, value] : values)
        hive << kRegSz << " " << Escape(name) << " " << Escape(value) << "\n";
}

} // namespace

TestUser::TestUser() {
    for (const char* folder : {"home", "config", "xdg", "data"})
        Folder(folder);
    // The XDG rules require the runtime directory to be accessible to its owner alone.
    chmod(Folder("run").c_str(), 0700);
}

std::string TestUser::Folder(const std::string& name) const {
    const std::string path = m_root / name;
    std::filesystem::create_directories(path);
    return path;
}

std::vector<std::string> TestUser::Environment(const std::vector<std::string>& extra) const {
    std::vector<std::string> environment = {
        "PATH=/usr/local/bin:/usr/bin:/bin",
        "HOME=" + (m_root / "home"),
        "XDG_CONFIG_HOME=" + (m_root / "config"),
        "XDG_CONFIG_DIRS=" + (m_root / "xdg"),
        "XDG_DATA_HOME=" + (m_root / "data"),
        "XDG_RUNTIME_DIR=" + (m_root / "run"),
        "LANG=C.UTF-8",
        "TLG_DISPLAY=headless",
        // A failed try is tried again at once: a test of the pacing sets its own pause.
        "TLG_RETRY_PAUSE_MS=0",
        // A run at start-up does not wait for a network: the private one has only loopback.
        "TLG_NETWORK_WAIT_MS=0",
    };
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    for (const std::string& entry : extra) {
        const std::size_t equals = entry.find('=');
        const std::string name = entry.substr(0, equals) + "=";
        std::erase_if(environment, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        if (equals != std::string::npos) environment.push_back(entry);
    }
    return environment;
}

std::string TestUser::MachineHivePath() const {
    return m_root / "xdg/tovoliteguard/registry/machine.reg";
}

std::string TestUser::UserHivePath() const {
    return m_root / "config/tovoliteguard/registry/user.reg";
}

void TestUser::SetMachineString(const std::string& key, const std::string& name,
                                const std::string& value) {
    WriteHive(MachineHivePath(), key, {{name, value}});
}

void TestUser::SetUserString(const std::string& key, const std::string& name,
                             const std::string& value) {
    WriteHive(UserHivePath(), key, {{name, value}});
}

void TestUser::SetUserStrings(const std::string& key,
                              const std::vector<std::pair<std::string, std::string>>& values) {
    WriteHive(UserHivePath(), key, values);
}

std::string TestUser::UserHive() const {
    return ReadFile(UserHivePath());
}

} // namespace tlg::test
