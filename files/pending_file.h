// A file written in pieces into a new temporary file beside its target (files/temp_file.h),
// which takes the target's name only once all of it is in: until then the target keeps its
// old content, whole, however the process ends. A pending file that was not installed is
// deleted when it goes.
#pragma once

#include <cstddef>
#include <string>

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

    // Appends the bytes; false when they did not all go in (a full disk).
    bool Write(const void* data, std::size_t length);

    // Closes the file and gives it the target's name as WriteWholeFile does (a replaced file
    // keeps its permissions, a read-only flag is overridden); false when either fails, the
    // temporary file then deleted and the target as it was.
    bool Install();

    // Deletes the temporary file, if one is started.
    void Drop();

    // The temporary file's name; empty when none is started.
    const std::string& TempName() const { return m_temp; }

private:
    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
};
