/*
 * Reads the whole file, then compares its length before its checksum, so a file of the wrong size
 * is not summed.
 */
#include "update/entry_check.h"

#include "update/checksum.h"
#include "files/file_access.h"

int IsEntryCurrent(const ManifestEntry& entry) {
    char* data = nullptr;
    int size = 0;
    if (!ReadWholeFile(entry.strName.c_str(), &data, &size)) return 0;
    const bool current = size == entry.iSize &&
                         ComputeChecksum(data, static_cast<std::size_t>(size)) == entry.iChecksum;
    delete[] data;
    return current ? 1 : 0;
}
