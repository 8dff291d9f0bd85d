// The manifest of a release folder: one entry per regular file below it, named as the
// updater will name it (Windows-1250, "\" between folders), sorted bytewise by that name.
#pragma once

#include "update/sha256.h"

#include <optional>
#include <string>
#include <vector>

struct ReleaseFile {
    std::string strName; // Windows-1250, "\" between folders
    int iSize = 0;
    int iChecksum = 0;
    std::optional<Sha256Digest> sha256; // for a signed release only
    std::string strPath;                // where its bytes are on disk
};

struct ReleaseManifest {
    std::vector<ReleaseFile> files; // sorted by name, bytewise
    std::string strError;           // "PATH: reason" when the folder cannot be listed whole
    bool Ok() const { return strError.empty(); }
};

// Lists every regular file below folder, with each file's SHA-256 digest when withSha256 is
// set; a tlgrep.ini, tlgrep.sig, tlgrep.dlt and objects/ at its top are left out (the release's
// manifest, signature file, delta index and its objects, not files of the installation).
// Symbolic links
// are followed: a link to a file is listed under the link's name with the target's bytes (as
// the download server serves it), a link to a folder is walked like the folder. The listing
// stops at the first file the manifest cannot carry or that cannot be read: a name with ";",
// "\", a character outside Windows-1250 or one the updater refuses, a file larger than an int
// holds, a program (a name with ".exe") under 1,000 bytes, which the updater takes for an error
// page, a dangling or looping link, a device, pipe or socket, a folder that links back into
// itself.
ReleaseManifest ListRelease(const std::string& folder, bool withSha256);

// The manifest bytes: one name;size;checksum line per file, CR LF between lines, none after
// the last.
std::string FormatManifest(const std::vector<ReleaseFile>& files);
