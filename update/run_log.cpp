/*
 * Appends timestamped lines to a log in the user's local application data folder. AppendRunLog
 * creates the folder if needed, moves a log that has reached its limit to the ".1" name, replacing
 * the previous one, and then writes. Failures come back as false.
 */
#include "update/run_log.h"

#include <cstdio>

#include "files/file_access.h"
#include "win32/crt.h"
#include "win32/environment.h"
#include "win32/files.h"

namespace {

constexpr const char* kLogFolder = "/tovoliteguard";
constexpr const char* kLogName = "/updater.log";
constexpr const char* kOldLogSuffix = ".1";

std::string Timestamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // floor rounds towards the past, so the time of day left over is not negative even before
    // 1970.
    const auto day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss clock{floor<seconds>(when - day)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

} // namespace

std::string RunLogPath() {
    char state[MAX_PATH];
    if (SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, state) != S_OK) return "";
    return std::string(state) + kLogFolder + kLogName;
}

bool AppendRunLog(std::chrono::system_clock::time_point when, std::string_view text) {
    const std::string path = RunLogPath();
    if (path.empty() || !CreateFolderPath(path.substr(0, path.rfind('/')).c_str())) return false;
    const std::string line = Timestamp(when) + " " + std::string(text) + "\n";

    int fd = _open(path.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY,
                   _S_IPRIVATE | _S_IREAD | _S_IWRITE);
    // The size is tested before writing, so a log can pass the limit by its last line. The file is
    // closed first because Windows would refuse to rename it while this handle is open.
    if (fd >= 0 && _filelength(fd) >= kRunLogLimit) {
        _close(fd);
        MoveFileExA(path.c_str(), (path + kOldLogSuffix).c_str(), MOVEFILE_REPLACE_EXISTING);
        fd = _open(path.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY,
                   _S_IPRIVATE | _S_IREAD | _S_IWRITE);
    }
    if (fd < 0) return false;
    const bool written = _write(fd, line.data(), static_cast<unsigned int>(line.size())) ==
                         static_cast<int>(line.size());
    // _close comes first in the condition so that the handle is released even after a failed
    // write.
    return _close(fd) == 0 && written;
}
