// The delta index and its objects for a release: for each file a compressed copy, and a patch
// from each different content the file had in the earlier releases given, each kept only when
// it is smaller than what the updater would fetch otherwise (the copy, else the plain file).
#pragma once

#include "tools/manifest/release_manifest.h"
#include "update/delta_index.h"

#include <string>
#include <vector>

struct DeltaOptions {
    std::vector<std::string> earlierReleases; // folders, as the release folder is given
    int iLevel = 0;
};

// Makes the index of files (listed with their SHA-256 digests) and writes every object it
// names into objectFolder, which it creates; an object already there is kept, since its name
// is its content. False with "PATH: reason" in error.
bool MakeDeltas(const std::vector<ReleaseFile>& files, const DeltaOptions& options,
                const std::string& objectFolder, DeltaIndex& index, std::string& error);
