#include "settings/install_folder.h"

#include "win32/environment.h"
#include "win32/files.h"

#include <cstring>
#include <memory>

namespace {

constexpr DWORD kRegistryBufferSize = 20000;
constexpr DWORD kEnvironmentBufferSize = 256;

// The value of an environment variable that fits the 256-byte buffer; a longer value counts
// as not set, so nothing is ever written past the buffer.
std::string EnvironmentValue(const char* name) {
    char buffer[kEnvironmentBufferSize];
    const DWORD length = GetEnvironmentVariableA(name, buffer, kEnvironmentBufferSize);
    // On success the length excludes the zero byte; when the buffer is too small it is the size
    // needed. So 255 characters pass, while 256 report 257 and count as unset.
    if (length == 0 || length >= kEnvironmentBufferSize) return std::string();
    return std::string(buffer, length);
}

} // namespace

int GetInstallFolder(std::string& folder) {
    // A bare "C:" is too short to be accepted, and the fallback overwrites it.
    if (ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "RootPath", folder) &&
        folder.size() > 2)
        return 1;

    folder = EnvironmentValue("SystemDrive");
    if (!folder.empty()) {
        if (folder.back() != '\\') folder += '\\';
    } else {
        // Only the drive letter is used: "D:\Windows" gives "D:\".
        const std::string windir = EnvironmentValue("windir");
        folder = windir.size() >= 2 ? windir.substr(0, 1) + ":\\" : std::string("C:\\");
    }
    folder += "Program Files\\";
    folder += "TovoLiteGuard\\";
    return 1;
}

int ReadRegistryString(HKEY root, const char* keyPath, const char* valueName, std::string& text) {
    text.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    // The buffer is zeroed so that a value stored without its zero byte still ends in one.
    auto buffer = std::make_unique<BYTE[]>(kRegistryBufferSize + 1);
    // One byte less than was allocated, so the last zero survives even a full read.
    DWORD size = kRegistryBufferSize;
    DWORD type = REG_NONE;
    const LSTATUS status = RegQueryValueExA(key, valueName, nullptr, &type, buffer.get(), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return 0;
    text = reinterpret_cast<const char*>(buffer.get());
    return 1;
}

int WriteRegistryString(HKEY root, const char* keyPath, const char* valueName, const char* text) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return 0;
    // The text must not be null. The stored value has no zero byte, which ReadRegistryString makes
    // up for.
    const LSTATUS status =
        RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>(std::strlen(text)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? 1 : 0;
}

int PathExists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

int JoinPath(std::string& folder, const char* name) {
    // The empty test comes first because back() needs at least one character.
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    folder += name;
    return 1;
}
