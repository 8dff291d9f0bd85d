#include "update/set_switch.h"

#include "files/file_access.h"
#include "files/pending_file.h"

#include "win32/files.h"

#include <string>
#include <string_view>

namespace {

// Renames the files that still wait, in order; false when one of them could not be put in
// place (it is deleted then). A file that no longer waits was put in place before.
bool RenameWaiting(const std::vector<StagedFile>& files, std::size_t& steps) {
    bool all = true;
    for (const StagedFile& file : files) {
        if (steps == 0) return all;
        --steps;
        if (InstallFile(file.strTemp, file.strTarget) || FileLength(file.strTemp.c_str()) < 0)
            continue;
        DeleteFileA(file.strTemp.c_str());
        all = false;
    }
    return all;
}

} // namespace

SwitchOutcome SwitchSet(const std::vector<StagedFile>& files, std::size_t stepLimit) {
    if (files.empty()) return SwitchOutcome::switched;
    std::string journal;
    for (const StagedFile& file : files)
        journal += FormatStagedFile(file);
    if (stepLimit == 0) return SwitchOutcome::not_started;
    --stepLimit;
    // Written whole or not at all: a journal that is there names every file of the pass.
    if (!WriteWholeFile(kSwitchJournalName, journal.data(), static_cast<int>(journal.size())))
        return SwitchOutcome::not_started;
    const bool all = RenameWaiting(files, stepLimit);
    if (stepLimit > 0) DeleteFileA(kSwitchJournalName);
    return all ? SwitchOutcome::switched : SwitchOutcome::partly;
}

void CompleteInterruptedSwitch() {
    char* data = nullptr;
    int size = 0;
    if (!ReadWholeFile(kSwitchJournalName, &data, &size)) return;
    const std::vector<StagedFile> files =
        ParseStagedRecord(std::string_view(data, static_cast<std::size_t>(size)));
    delete[] data;
    std::size_t steps = SIZE_MAX;
    RenameWaiting(files, steps);
    DeleteFileA(kSwitchJournalName);
}
