#include "app/single_instance_guard.h"

#include "win32/synch.h"
#include "win32/version.h"

namespace {
constexpr std::size_t kMaxSystemName = 1023;
} // namespace

std::string MakeInstanceName(const char* modulePath) {
    std::string name = "TOVOLITEGUARD:";
    for (const char* p = modulePath; *p; ++p) {
        char c = *p;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        name += (c >= 'A' && c <= 'Z') ? c : '_';
    }
    return name;
}

void SingleInstanceGuard::DetectOsClass() {
    iOsClass = 0;
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    // On failure the class stays 0, so SystemName adds no prefix.
    if (!GetVersionExA(&version)) return;
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        iOsClass = 1;
    } else if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (version.dwMajorVersion == 3 || version.dwMajorVersion == 4) iOsClass = 2;
        if (version.dwMajorVersion >= 5) iOsClass = 3;
    }
}

// Not "Global\" on NT 5 and later: on this system every user's installation may have the same
// Windows path, and a machine-wide name would let one user's run end every other user's, and
// any user hold it. The folder's name is one of the user's own unless others may write it.
std::string SingleInstanceGuard::SystemName(const std::string& modulePath) const {
    const std::size_t lastSeparator = modulePath.rfind('\\');
    const std::string folder =
        lastSeparator == std::string::npos ? "." : modulePath.substr(0, lastSeparator);
    std::string name = "Folder\\" + folder + "\\" + MakeInstanceName(modulePath.c_str());
    if (name.size() > kMaxSystemName) name.resize(kMaxSystemName);
    return name;
}

int SingleInstanceGuard::IsRunning(const char* name) {
    if (HANDLE held = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name)) {
        CloseHandle(held);
        return 1;
    }
    return GetLastError() == ERROR_ACCESS_DENIED ? 1 : 0;
}

int SingleInstanceGuard::Claim(const char* name) {
    HANDLE created = CreateMutexA(nullptr, FALSE, name);
    // Read at once, before CloseHandle can change it: a valid handle comes back even when the
    // mutex already existed.
    const DWORD error = GetLastError();
    if (created && error == ERROR_ALREADY_EXISTS) {
        CloseHandle(created);
        return ERROR_ALREADY_EXISTS;
    }
    if (!created && (error == ERROR_ACCESS_DENIED || error == ERROR_ALREADY_EXISTS))
        return ERROR_ALREADY_EXISTS;
    hMutex = created;
    return static_cast<int>(error);
}

void SingleInstanceGuard::Release() {
    if (!hMutex) return;
    CloseHandle(hMutex);
    hMutex = nullptr;
}
