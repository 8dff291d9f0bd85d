#include "update/stale_temp_files.h"

#include "files/temp_file.h"
#include "win32/files.h"
#include "win32/find_file.h"

std::string FolderOfFile(const std::string& name) {
    // Either slash counts: "data\x.bin" gives "data", without the separator, which
    // SweepStaleTempFiles adds again.
    const std::size_t last = name.find_last_of("\\/");
    return last == std::string::npos ? std::string() : name.substr(0, last);
}

int SweepStaleTempFiles(const std::string& folder, const std::set<std::string>& keep) {
    const std::string prefix = folder.empty() ? std::string() : folder + "\\";
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((prefix + "tlg*.TMP").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int deleted = 0;
    do {
        // Only what a write of ours left: a regular file of ours, reached without a link.
        const std::string name = prefix + entry.cFileName;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            IsTempFileName(entry.cFileName) && !keep.contains(name) && DeleteOwnFileA(name.c_str()))
            ++deleted;
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return deleted;
}
