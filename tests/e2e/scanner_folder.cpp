#include "tests/e2e/scanner_folder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tlg::test {

namespace fs = std::filesystem;

std::string ShippedUpdater() {
    return TLG_SHIPPED_UPDATER;
}

std::string PinnedUpdater() {
    return TLG_PINNED_UPDATER;
}

std::string CurrentKeyUpdater() {
    return TLG_CURRENT_KEY_UPDATER;
}

std::string InstallUpdater(const std::string& folder, const std::string& name,
                           const std::string& program) {
    const fs::path target = fs::path(folder) / name;
    fs::copy_file(program, target, fs::copy_options::overwrite_existing);
    fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    return target;
}

std::string StandInScanner(const std::string& log) {
    std::string script =
        "#!/bin/sh\n"
        "# Stand-in for the scanner: records where and how it was started.\n"
        "{ printf '%s' \"$(pwd -P)\"; for a in \"$@\"; do printf '\\t%s' \"$a\"; done; "
        "echo; } >>'" +
        log + "'\n";
    // The updater takes an ".exe" of fewer than 1,000 bytes for a broken download.
    while (script.size() < 1024)
        script += "#\n";
    return script;
}

void WriteStandInScanner(const std::string& folder, const std::string& log) {
    WriteFile(folder + "/tovoliteguard.exe", StandInScanner(log));
    fs::permissions(folder + "/tovoliteguard.exe", fs::perms::owner_exec, fs::perm_options::add);
}

void MakeScannerFolder(const std::string& folder, const std::string& log,
                       const std::string& configuration) {
    fs::create_directories(folder);
    WriteFile(folder + "/tnmaster.dll", "engine");
    WriteFile(folder + "/TovoLiteGuard.cfg", configuration);
    WriteStandInScanner(folder, log);
    InstallUpdater(folder);
}

std::vector<ScannerStart> ReadScannerStarts(const std::string& log) {
    std::vector<ScannerStart> starts;
    std::istringstream lines(ReadFile(log));
    for (std::string line; std::getline(lines, line);) {
        // A line "/a", tab, "/noupdate" gives folder "/a" and one argument; a line without tabs
        // gives an empty argument list.
        std::istringstream fields(line);
        ScannerStart start;
        std::getline(fields, start.folder, '\t');
        for (std::string argument; std::getline(fields, argument, '\t');)
            start.arguments.push_back(argument);
        starts.push_back(start);
    }
    return starts;
}

std::map<std::string, std::string> FolderFiles(const std::string& folder) {
    // The folder may change while it is read (a run writing and renaming its files): a file
    // that is gone by the time it is read is left out, where a look at the disk for its name
    // would throw.
    std::map<std::string, std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code typeError;
        if (!entry->is_regular_file(typeError)) continue;
        std::ifstream in(entry->path(), std::ios::binary);
        if (!in) continue;
        files[entry->path().lexically_relative(folder).string()].assign(
            std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

} // namespace tlg::test
