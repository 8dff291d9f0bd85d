/*
 * Compares a local file with its manifest entry by running it through a checksum in pieces, so
 * that a large file is not held whole in memory.
 */
#include "update/entry_check.h"

#include "files/file_access.h"
#include "update/checksum.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

int IsEntryCurrent(const ManifestEntry& entry) {
    // A negative size would become a huge one in the cast below.
    if (entry.iSize < 0) return 0;
    // The buffer is no larger than the file needs, but an entry of 0 bytes still gets max(1, 0) =
    // 1.
    const std::size_t pieceSize =
        std::max<std::size_t>(1, std::min(kLocalReadPiece, static_cast<std::size_t>(entry.iSize)));
    const std::unique_ptr<char[]> piece(new (std::nothrow) char[pieceSize]);
    if (!piece) return 0;
    ChecksumBuilder checksum;
    if (!ReadFileInPieces(
            entry.strName.c_str(), entry.iSize, piece.get(), pieceSize,
            [&](const char* data, std::size_t length) { checksum.Add(data, length); }))
        return 0;
    return checksum.Result() == entry.iChecksum ? 1 : 0;
}
