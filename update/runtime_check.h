// The run-time library set the scanner needs: whether it is installed, and installing it with
// the vendor's run-time installer.
#pragma once

#include <string>
#include <vector>

// Where the run-time installer comes from and which installers may be started. The defaults
// are build settings: the vendor's run-time host (TLG_RUNTIME_HOST) and the SHA-256 digests of
// the installers the vendor publishes (TLG_RUNTIME_SHA256). A download whose digest is not
// pinned is never written, started or recorded. Tests point these at their own server and
// fixture before a run.
struct RuntimeInstallerSettings {
    std::string strHost;
    std::vector<std::string> pinnedSha256; // lower-case hexadecimal
};
RuntimeInstallerSettings DefaultRuntimeInstallerSettings();
RuntimeInstallerSettings GetRuntimeInstallerSettings();
void SetRuntimeInstallerSettings(const RuntimeInstallerSettings& settings);

// 1 when the registry marker "VCREDIST" = "si" is set under HKEY_CURRENT_USER, or a
// side-by-side folder below the Windows folder holds "msvcp80.dll" at version 8.0.50727.762
// or later; else 0.
int CheckRuntimeLibraries();

// Without a pinned digest, does nothing (no installer could be started). Otherwise downloads
// "vcredist_x86.exe"; when more than 2,000,000 bytes arrive and their digest is
// pinned, writes the file and, once it is written whole, runs it (waiting as RunProgram does);
// the registry marker is set only when the start succeeded. 0 when the download buffer cannot
// be had, else 1, whatever was installed.
int InstallRuntimeLibraries();

// The version key of a candidate library path: from the third "_" counted from the end, the
// first four numbers ended by "." or "_", each left-padded with "0" to 8 characters.
std::string RuntimeVersionKey(const std::string& path);
