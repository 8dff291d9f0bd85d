// A file written in pieces into a new temporary file beside its target (files/temp_file.h),
// which takes the target's name only once all of it is in: until then the target keeps its
// old content, whole, however the process ends. A pending file that was not installed is
// deleted when it goes.
#pragma once

#include <cstddef>
#include <string>

// Gives temp, a file kept by PendingFile::Keep, the name target as PendingFile::Install does;
// false when that fails (temp and target are then as they were).
bool InstallFile(const std::string& temp, const std::string& target);

class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Starts an empty temporary file for target (missing folders of its path are made) with
    // the _open permission given to a new file; false when none can be made. A file started
    // before is deleted first.
    bool Start(const std::string& target, int permission);

    // Goes on with temp, a temporary file started for target before (by this run or an
    // earlier one, its name one that CreateTempFile makes), appending to what it holds; false
    // when it cannot be opened for writing. A file started before is deleted first.
    bool Resume(const std::string& target, const std::string& temp);

    // Appends the bytes; false when they did not all go in (a full disk).
    bool Write(const void* data, std::size_t length);

    // Closes the file and gives it the target's name as WriteWholeFile does (a replaced file
    // keeps its permissions, a read-only flag is overridden); false when either fails, the
    // temporary file then deleted and the target as it was.
    bool Install();

    // Closes the file and keeps it under its temporary name, which it returns, for InstallFile
    // to put in place later; the pending file then holds nothing. Empty when the close fails
    // (the file is then deleted).
    std::string Keep();

    // Deletes the temporary file, if one is started.
    void Drop();

    // The temporary file's name; empty when none is started.
    const std::string& TempName() const { return m_temp; }

private:
    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
};
