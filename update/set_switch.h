// The switch of a run's verified files into place as one set. Until every file the run had to
// fetch has arrived, each waits as a temporary file beside its target (update/staged_files.h);
// then one short pass renames them all, recorded beforehand in the journal tlgswitch.lst in
// the installation folder (lines as in the staged record, all "V"). A run killed during the
// pass leaves the journal behind, and the next start completes the pass before it does
// anything else, so the scanner never starts on files of two releases.
#pragma once

#include "update/staged_files.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr const char* kSwitchJournalName = "tlgswitch.lst";

enum class SwitchOutcome {
    switched,
    partly,      // a file could not take its target's name: it is deleted, its target as it was
    not_started, // the journal could not be written: nothing was switched
};

// Puts every file in place: writes the journal, renames each file over its target in order,
// then deletes the journal. stepLimit cuts the pass short after that many of its steps (the
// journal, each rename, the journal's removal), as a kill would.
SwitchOutcome SwitchSet(const std::vector<StagedFile>& files, std::size_t stepLimit = SIZE_MAX);

// Completes the pass that a killed run left in its journal: every file it names that still
// waits is put in place, then the journal goes. Nothing to do without a journal.
void CompleteInterruptedSwitch();
