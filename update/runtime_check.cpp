#include "update/runtime_check.h"

#include "catalog/message_catalog.h"
#include "files/file_access.h"
#include "launcher/launcher.h"
#include "settings/install_folder.h"
#include "settings/settings.h"
#include "update/build_setting_list.h"
#include "update/progress.h"
#include "update/proxy_copy.h"
#include "update/sha256.h"
#include "update/transfer.h"
#include "win32/environment.h"
#include "win32/find_file.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>

#ifndef TLG_RUNTIME_HOST
#error "TLG_RUNTIME_HOST must name the vendor's run-time host"
#endif
#ifndef TLG_RUNTIME_SHA256
#error "TLG_RUNTIME_SHA256 must list the pinned installer digests (may be empty)"
#endif

namespace {

constexpr const char* kProductKey = "Software\\TovoNet\\TovoLiteGuard";
// Four groups of 8 digits, as RuntimeVersionKey builds them: 8, 0, 50727 and 762.
constexpr const char* kLeastVersionKey = "00000008000000000005072700000762";
constexpr const char* kInstallerObject = "download/windows/vcredist_x86.exe";
constexpr const char* kInstallerFile = "vcredist_x86.exe";
constexpr int kInstallerBufferSize = 5000000;
constexpr int kLeastInstallerSize = 2000000;
constexpr int kTextDownloadingLibraries = 16;
constexpr unsigned kEnvironmentBufferSize = 256;

std::mutex settings_lock;
// Call only with settings_lock held, since the reference itself is unguarded.
RuntimeInstallerSettings& CurrentSettings() {
    static RuntimeInstallerSettings settings = DefaultRuntimeInstallerSettings();
    return settings;
}

std::string EnvironmentValue(const char* name) {
    char buffer[kEnvironmentBufferSize];
    const DWORD length = GetEnvironmentVariableA(name, buffer, kEnvironmentBufferSize);
    // For a value that does not fit, the call returns the size it needs, so too long a value
    // counts as unset rather than being cut.
    if (length == 0 || length >= kEnvironmentBufferSize) return std::string();
    return std::string(buffer, length);
}

// The folder must not be empty, because back() needs a character; WindowsFolder tests that before
// both calls.
std::string WithBackslash(std::string folder) {
    if (folder.back() != '\\') folder += '\\';
    return folder;
}

std::string WindowsFolder() {
    const std::string systemRoot = EnvironmentValue("SystemRoot");
    if (!systemRoot.empty()) return WithBackslash(systemRoot);
    const std::string windir = EnvironmentValue("windir");
    if (windir.size() >= 2) return WithBackslash(windir);
    return "C:\\windows";
}

bool IsPinned(const char* data, int length) {
    const std::vector<std::string> pinned = GetRuntimeInstallerSettings().pinnedSha256;
    // With no digest pinned, every installer is refused, without hashing it.
    if (pinned.empty()) return false;
    return std::find(pinned.begin(), pinned.end(), Sha256Hex(data, length)) != pinned.end();
}

} // namespace

RuntimeInstallerSettings DefaultRuntimeInstallerSettings() {
    return {TLG_RUNTIME_HOST, SplitBuildSettingList(TLG_RUNTIME_SHA256)};
}

RuntimeInstallerSettings GetRuntimeInstallerSettings() {
    std::lock_guard guard(settings_lock);
    return CurrentSettings();
}

void SetRuntimeInstallerSettings(const RuntimeInstallerSettings& settings) {
    std::lock_guard guard(settings_lock);
    CurrentSettings() = settings;
}

// In "x86_crt_8.0.50727.762_none_ab\msvcp80.dll" the third "_" from the end stands before the 8,
// so the numbers read are 8, 0, 50727 and 762, and the key equals kLeastVersionKey.
std::string RuntimeVersionKey(const std::string& path) {
    // The third "_" from the end, looking no further forward than the second character.
    std::size_t found = 0;
    std::size_t position = path.size();
    while (position > 1 && found < 3)
        if (path[--position] == '_') ++found;
    if (found < 3) return std::string();

    std::string key;
    std::string number;
    int numbers = 0;
    // Digits are not checked. A number still open at the end of the path is dropped, so the key
    // may hold fewer than four groups or be empty.
    for (std::size_t i = position + 1; i < path.size() && numbers < 4; ++i) {
        if (path[i] == '.' || path[i] == '_') {
            // Padding keeps the groups aligned for comparison; one longer than 8 characters is not
            // cut and shifts those after it.
            if (number.size() < 8) number.insert(0, 8 - number.size(), '0');
            key += number;
            number.clear();
            ++numbers;
        } else {
            number += path[i];
        }
    }
    return key;
}

int CheckRuntimeLibraries() {
    std::string marker;
    if (ReadRegistryString(HKEY_CURRENT_USER, kProductKey, "VCREDIST", marker) && marker == "si")
        return 1;

    std::string sideBySide = WindowsFolder();
    JoinPath(sideBySide, "WinSxS");
    std::string pattern = sideBySide;
    JoinPath(pattern, "*.*");

    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int result = 0;
    do {
        // Passes over "." and "..", along with other names that begin with a dot.
        if (entry.cFileName[0] == '.') continue;
        std::string candidate = sideBySide;
        JoinPath(candidate, entry.cFileName);
        JoinPath(candidate, "msvcp80.dll");
        if (!PathExists(candidate.c_str())) continue;
        const std::string key = RuntimeVersionKey(candidate);
        // With padding, build 4053 ranks above 762; as bare text "4053" would sort below "762".
        if (!key.empty() && key >= kLeastVersionKey) {
            result = 1;
            // Leaves the loop rather than the function, so that the search handle is still closed.
            break;
        }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return result;
}

int InstallRuntimeLibraries() {
    TransferRequest request;
    Settings settings;
    settings.Load();
    g_UpdateProgress.strStatus.Set(GetText(kTextDownloadingLibraries));
    CopyProxySettings(settings, request);
    request.strServer = GetRuntimeInstallerSettings().strHost;
    request.strObject = kInstallerObject;
    request.pProgressText = &g_UpdateProgress.strTransfer;

    // Pages of the buffer that the body never reaches are never touched, so they cost nothing.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kInstallerBufferSize]);
    if (!buffer) return 0;
    int received = 0;
    const int ok = request.Transfer(kTransferAgent, buffer.get(), kInstallerBufferSize,
                                    kInstallerBufferSize, received);
    // Only the bytes just checked are started: WriteWholeFile puts them in a new file that
    // takes the installer's name only once they are all in, so when it fails, whatever lay there
    // before is left alone. The marker says that an installer ran; a failed start leaves it
    // unset, so the next run tries again.
    if (ok && received > kLeastInstallerSize && IsPinned(buffer.get(), received) &&
        WriteWholeFile(kInstallerFile, buffer.get(), received) &&
        RunProgram(kInstallerFile, "", "", 1))
        WriteRegistryString(HKEY_CURRENT_USER, kProductKey, "VCREDIST", "si");
    return 1;
}
