// Leftovers of whole-file writes. WriteWholeFile and the downloads write into a new temporary
// file beside its target (files/temp_file.h) and rename it over the target; a process killed
// between the two leaves that file behind. The update run removes such leftovers from every folder
// before it writes there. (No other writer runs in the installation folder while the update runs:
// the start-up sequence has finished, and the run's own writes happen on its one thread.)
#pragma once

#include <set>
#include <string>

// The folder part of a file name ("" for a bare name).
std::string FolderOfFile(const std::string& name);

// Deletes every temporary file of a whole-file write in folder ("" for the current
// directory): only regular files of the calling user with such a name, never through a
// symbolic link (a linked folder on the way is not entered), and none that keep names (as
// "<folder>\<name>", or the bare name in the current directory: the files a run keeps for
// later, update/staged_files.h). Returns how many were deleted.
int SweepStaleTempFiles(const std::string& folder, const std::set<std::string>& keep = {});
