#include "app/folder_write_check.h"

#include "files/file_access.h"
#include "settings/install_folder.h"
#include "win32/files.h"

#include <string>

namespace {
constexpr const char* kScratchName = "a$$$$.$$$";
} // namespace

int CanWriteHere(const char* folder) {
    std::string scratch = kScratchName;
    if (folder && *folder) {
        scratch = folder;
        JoinPath(scratch, kScratchName);
    }
    // The write's own result counts too: a scratch file left behind in a folder that cannot
    // be written any more must not pass for a new one.
    if (!WriteWholeFile(scratch.c_str(), "TOVO", 4) || !PathExists(scratch.c_str())) return 0;
    DeleteFileA(scratch.c_str());
    return 1;
}
