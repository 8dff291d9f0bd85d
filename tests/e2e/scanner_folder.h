// A scanner's installation folder as the updater finds it on a user's disk: the engine
// library "tnmaster.dll", the configuration file, a stand-in for the scanner "tovoliteguard.exe"
// that records how it was started, and the shipped updater "tovoliteguardupdater.exe".
#pragma once

#include "tests/support/file_bytes.h"

#include <map>
#include <string>
#include <vector>

namespace tlg::test {

// The updater as built (the file a user installs).
std::string ShippedUpdater();
// The same program with the test release keys pinned (tests/e2e/CMakeLists.txt): both keys,
// and the current key alone (an updater of the field before a rotation).
std::string PinnedUpdater();
std::string CurrentKeyUpdater();

// Copies the shipped updater (or another program) into folder as "tovoliteguardupdater.exe"
// (or another name).
std::string InstallUpdater(const std::string& folder,
                           const std::string& name = "tovoliteguardupdater.exe",
                           const std::string& program = ShippedUpdater());

// The stand-in scanner: a script that appends one line per start to log, the working
// directory and then each argument, separated by tabs. It is over 1,000 bytes long, so a
// release can carry it too (the updater takes a shorter ".exe" for a broken download).
std::string StandInScanner(const std::string& log);
// Writes the stand-in into folder as "tovoliteguard.exe".
void WriteStandInScanner(const std::string& folder, const std::string& log);

// A whole scanner folder: engine library, configuration file (configuration text as given),
// stand-in scanner and updater.
void MakeScannerFolder(const std::string& folder, const std::string& log,
                       const std::string& configuration = "iLang=1\r\n");

struct ScannerStart {
    std::string folder;
    std::vector<std::string> arguments;
};
// The starts the stand-in recorded in log, in order.
std::vector<ScannerStart> ReadScannerStarts(const std::string& log);

// Every regular file below folder (names relative to it, "/" between folders) and its bytes.
std::map<std::string, std::string> FolderFiles(const std::string& folder);

} // namespace tlg::test
