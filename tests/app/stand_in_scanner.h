// A stand-in for the scanner "tovoliteguard.exe": a script that writes the arguments it was
// started with into "scanner-arguments.txt" in its working directory.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/file_bytes.h"

namespace tlg::test {

inline void PlaceStandInScanner(const std::filesystem::path& folder) {
    std::ofstream(folder / "tovoliteguard.exe") << "#!/bin/sh\nprintf '%s' \"$*\" > "
                                                   "scanner-arguments.txt.new\n"
                                                   "mv scanner-arguments.txt.new "
                                                   "scanner-arguments.txt\n";
}

// The arguments the stand-in was started with in that folder, once it has run; nothing when
// it has not run within the time given.
inline std::optional<std::string> ScannerArguments(const std::filesystem::path& folder,
                                                   std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    const std::filesystem::path record = folder / "scanner-arguments.txt";
    while (!std::filesystem::exists(record)) {
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return tlg::test::ReadFile(record);
}

} // namespace tlg::test
