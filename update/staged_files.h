// The files a run keeps in the installation folder for later, each a temporary file beside its
// target: downloads verified and waiting for the set to switch (update/set_switch.h), and
// partial downloads that a later try or run goes on with. Their record, tlgstage.lst in the
// installation folder, gets one line per change, appended as it happens, so that a run killed
// at any moment leaves a record that tells the truth; a later line for a target replaces the
// earlier ones. Lines, each ending in a line feed:
//
//   V;<temp>;<size>;<checksum>;<target>               a download verified for that entry
//   P;<temp>;<size>;<checksum>;<target>;<validator>   the first part of one, of the object
//                                                     the server named with that validator
//   D;;<size>;<checksum>;<target>                     the target keeps nothing any more
//
// <temp> is the temporary file's name, in the folder of <target> (a manifest name).
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* kStagedRecordName = "tlgstage.lst";

struct StagedFile {
    char cKind = 'V'; // 'V' verified, 'P' partial
    std::string strTemp;
    int iSize = 0; // of the entry the file was fetched for
    int iChecksum = 0;
    std::string strTarget;
    std::string strValidator; // of a partial
};

// The line of one file, line feed included.
std::string FormatStagedFile(const StagedFile& file);

// The files a record holds, in the order their targets first appear: the last line for each
// target, those that keep nothing left out. A line that is not whole (cut by a kill), names a
// target the run could not write or a temporary file that is not one beside it, is skipped.
std::vector<StagedFile> ParseStagedRecord(std::string_view text);

// The run's kept files and their record (named relative to the current directory).
class StagedFiles {
public:
    explicit StagedFiles(std::string recordName = kStagedRecordName);
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Reads the record; files whose temporary file is gone are left out.
    void Load();

    // The file kept for target; null when none.
    const StagedFile* Find(std::string_view target) const;

    // Keeps file for its target, replacing what was kept for it (that file is deleted unless
    // it is the same one), and records it.
    void Put(const StagedFile& file);

    // Keeps nothing more for target: its file is deleted and the change recorded.
    void Remove(std::string_view target);

    // Verified files, in the order they were kept.
    std::vector<StagedFile> Verified() const;

    // The temporary files kept, as names relative to the current directory.
    std::set<std::string> Temps() const;

    // Forgets every file kept: those still there are deleted, all but the ones in installed
    // (put in place under their targets' names already), and the record goes.
    void Clear(const std::vector<StagedFile>& installed = {});

    // Writes the record anew with one line per file kept (or removes it when none is), when
    // it has changed since it was read.
    void Rewrite();

private:
    void Append(const StagedFile& line);
    void CloseRecord();

    std::string m_strRecord;
    std::vector<StagedFile> m_files;
    int m_fd = -1; // the record, open for appending
    bool m_bChanged = false;
};
