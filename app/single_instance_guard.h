// One running instance per program file and user. The instance name is made from the module
// path, so the installed updater and its working copy "tlgupd.exe" never block each other,
// while two starts of the same file do. The name belongs to the program's folder: a folder of
// the user's own keeps it among the user's names, so another user (whose installation may
// have the same Windows path) neither sees nor holds it; a machine-wide folder shares it with
// those who may write the folder, and nobody else.
#pragma once

#include "win32/base.h"

#include <string>

// "TOVOLITEGUARD:" followed by the module path in capitals, every byte other than "A" to "Z"
// (digits, separators, the colon, the dot, bytes of 128 and above) turned into "_":
// C:\Tools\x1.exe gives TOVOLITEGUARD:C__TOOLS_X__EXE.
std::string MakeInstanceName(const char* modulePath);

// Lives on the stack of the start-up sequence; the claimed name is released when it goes.
class SingleInstanceGuard {
public:
    SingleInstanceGuard() = default;
    ~SingleInstanceGuard() { Release(); }
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // iOsClass from the system's version: 1 the Windows 95 family, 2 NT 3 or 4, 3 NT 5 and
    // later, else 0.
    void DetectOsClass();
    // The name used with the system: "Folder\", the program's folder and "\" in front of the
    // instance name, cut to 1023 bytes.
    std::string SystemName(const std::string& modulePath) const;
    // 1 when a process holds the name (or this user may not look at it).
    int IsRunning(const char* name);
    // Creates the name and keeps its handle; ERROR_ALREADY_EXISTS (183) when another process
    // holds it already (the handle is then not kept), else the last error of the creation.
    int Claim(const char* name);
    void Release();

    int iOsClass = 0;
    HANDLE hMutex = nullptr;
};
