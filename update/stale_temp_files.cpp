#include "update/stale_temp_files.h"

#include "win32/files.h"
#include "win32/find_file.h"

#include <cstring>

namespace {

bool IsWriteTempName(const char* name) {
    const std::size_t length = std::strlen(name);
    if (length < 8 || length > 11 || std::strncmp(name, "tlg", 3) != 0 ||
        std::strcmp(name + length - 4, ".TMP") != 0)
        return false;
    for (std::size_t i = 3; i < length - 4; ++i)
        if (!std::strchr("0123456789ABCDEF", name[i])) return false;
    return true;
}

} // namespace

std::string FolderOfFile(const std::string& name) {
    const std::size_t last = name.find_last_of("\\/");
    return last == std::string::npos ? std::string() : name.substr(0, last);
}

int SweepStaleTempFiles(const std::string& folder) {
    const std::string prefix = folder.empty() ? std::string() : folder + "\\";
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((prefix + "tlg*.TMP").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int deleted = 0;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            IsWriteTempName(entry.cFileName) && DeleteFileA((prefix + entry.cFileName).c_str()))
            ++deleted;
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return deleted;
}
