/*
 * Lists the files of a release folder and renders the list as manifest text. ListRelease hands an
 * empty manifest to a ReleaseWalker, which goes down the tree depth-first, turns each name on disk
 * into its manifest name and appends one entry per regular file. The first problem is stored in
 * the manifest's strError, and false then travels up through the recursion and ends the listing.
 * FormatManifest builds the text, and the walker also calls it on single entries to measure their
 * line.
 */
#include "tools/manifest/release_manifest.h"

#include "tools/manifest/file_checksum.h"
#include "tools/manifest/file_output.h"
#include "update/delta_index.h"
#include "update/manifest.h"
#include "update/manifest_name.h"
#include "update/program_object.h"
#include "update/release_signature.h"

#include "text/cp1250.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr const char* kManifestName = "tlgrep.ini";

// The files a vendor publishes beside the release's files, and the temporary files an
// interrupted run of this tool left while it wrote the manifest and the signature: never files
// of the release.
bool IsPublishedBeside(std::string_view name) {
    return name == kManifestName || name == kSignatureFileName || name == kDeltaIndexName ||
           name == kDeltaObjectFolder || IsTemporaryOf(name, kManifestName) ||
           IsTemporaryOf(name, kSignatureFileName);
}

// Serves one listing: after a failure the folders on the failing path stay in m_open_folders, so a
// second Walk on the same walker could report a loop that is not there.
class ReleaseWalker {
public:
    ReleaseWalker(ReleaseManifest& manifest, bool withSha256)
        : m_manifest(manifest), m_withSha256(withSha256) {}

    // Walks the folder at path whose manifest name (with a trailing "\" unless empty) is
    // prefix. False once an error is recorded.
    bool Walk(const std::string& path, const std::string& prefix) {
        struct stat folder {};
        if (stat(path.c_str(), &folder) != 0) return Fail(path, std::strerror(errno));
        const std::pair<dev_t, ino_t> id{folder.st_dev, folder.st_ino};
        // stat follows links, so a linked folder has the device and inode of its target. If
        // "a/back" links to "a", the second visit finds the id of "a" still in the set and stops,
        // where the recursion would otherwise not end.
        if (!m_open_folders.insert(id).second)
            return Fail(path, "a link leads back into a folder that contains it");

        std::vector<std::string> names;
        if (!ReadFolder(path, names)) return false;
        for (const std::string& name : names) {
            // An empty prefix marks the top folder, so "data/tlgrep.ini" is still listed. The skip
            // comes before the name check and stat, so a skipped entry cannot fail the listing and
            // a skipped folder is not entered.
            if (prefix.empty() && IsPublishedBeside(name)) continue;
            const std::string child = path + "/" + name;
            std::string manifest_name;
            if (!ManifestName(child, prefix, name, manifest_name)) return false;

            struct stat st {};
            if (stat(child.c_str(), &st) != 0)
                return Fail(child, std::string("cannot be read: ") + std::strerror(errno));
            if (S_ISDIR(st.st_mode)) {
                if (!Walk(child, manifest_name + "\\")) return false;
            } else if (S_ISREG(st.st_mode)) {
                if (!AddFile(child, manifest_name)) return false;
            } else {
                return Fail(child, "is neither a regular file nor a folder");
            }
        }
        // The set holds only the folders between the top and the current one. Without this
        // removal, two sibling links to one folder would be taken for a loop.
        m_open_folders.erase(id);
        return true;
    }

private:
    // Returns false so that callers can record and leave in one statement. The text is not empty
    // even for an empty reason, which is what makes Ok() false.
    bool Fail(const std::string& path, const std::string& reason) {
        m_manifest.strError = path + ": " + reason;
        return false;
    }

    // Collects the names and closes the folder before Walk recurses, so a deep tree does not hold
    // one open descriptor per level.
    bool ReadFolder(const std::string& path, std::vector<std::string>& names) {
        DIR* dir = opendir(path.c_str());
        if (dir == nullptr) return Fail(path, std::strerror(errno));
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared before each call because the work in the loop may change it.
        errno = 0;
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
            errno = 0;
        }
        // Saved first, because closedir may set errno itself.
        const int error = errno;
        closedir(dir);
        if (error != 0) return Fail(path, std::strerror(error));
        return true;
    }

    // The Windows-1250 name of the entry named name (UTF-8 on disk) below prefix.
    bool ManifestName(const std::string& path, const std::string& prefix, const std::string& name,
                      std::string& manifest_name) {
        std::string converted;
        if (!plat::text::cp1250_from_utf8(name, converted))
            return Fail(path, "the name has a character outside Windows-1250");
        // Tested before the prefix is added, since the prefix has "\" separators of its own:
        // "data\" and "x.txt" give "data\x.txt".
        if (converted.find('\\') != std::string::npos)
            return Fail(path, "a \"\\\" in the name would read as a folder separator");
        if (converted.find(';') != std::string::npos)
            return Fail(path, "a \";\" in the name would end the name in the manifest");
        manifest_name = prefix + converted;
        if (!IsSafeManifestName(manifest_name.c_str()))
            return Fail(path, "the updater refuses this name (control characters, \":\", "
                              "* ? \" < > |, a byte Windows-1250 has no character for, "
                              "or a name ending with \".\" or a blank)");
        return true;
    }

    bool AddFile(const std::string& path, const std::string& manifest_name) {
        FileChecksum sum;
        std::string error;
        if (!ComputeFileChecksum(path, m_withSha256, sum, error))
            return Fail(path, "cannot be read: " + error);
        // Must precede the cast to int below: 2147483647 bytes still pass, one more is refused.
        if (sum.uLength > INT_MAX) return Fail(path, "is larger than a manifest size can hold");
        // The updater asks for "<folder>/<name>", so the name never comes first.
        if (IsProgramObject("/" + manifest_name) && sum.uLength < kLeastProgramSize)
            return Fail(path, "is a program (its name holds \".exe\") under 1,000 bytes, which "
                              "the updater takes for an error page");
        ReleaseFile file{manifest_name, static_cast<int>(sum.uLength), sum.iChecksum, sum.sha256,
                         path};
        // A single entry is formatted without a line break, so "data\a.txt;12;345" counts as 17
        // bytes.
        if (FormatManifest({file}).size() > kMaxManifestLine)
            return Fail(path, "the name makes the manifest line longer than the updater reads");
        m_manifest.files.push_back(std::move(file));
        return true;
    }

    ReleaseManifest& m_manifest;
    bool m_withSha256;
    std::set<std::pair<dev_t, ino_t>> m_open_folders; // the folders being walked, for loops
};

} // namespace

ReleaseManifest ListRelease(const std::string& folder, bool withSha256) {
    ReleaseManifest manifest;
    ReleaseWalker walker(manifest, withSha256);
    if (!walker.Walk(folder, "")) {
        // Drops the entries gathered before the error, so a partial list is not returned.
        manifest.files.clear();
        return manifest;
    }
    // readdir promises no order, so sorting makes the result independent of the file system. Bytes
    // decide, not letters: "Z.txt" comes before "a.txt", and "a.txt" before "a\b".
    std::sort(manifest.files.begin(), manifest.files.end(),
              [](const ReleaseFile& a, const ReleaseFile& b) { return a.strName < b.strName; });
    return manifest;
}

std::string FormatManifest(const std::vector<ReleaseFile>& files) {
    std::string text;
    for (const ReleaseFile& file : files) {
        // After the first entry the text holds at least its two semicolons, so only the first line
        // goes without a break before it. An empty list gives an empty text.
        if (!text.empty()) text += "\r\n";
        text += file.strName;
        text += ';';
        text += std::to_string(file.iSize);
        text += ';';
        text += std::to_string(file.iChecksum);
    }
    return text;
}
