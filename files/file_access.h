// Whole-file reads and writes and folder creation on Windows-style paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// 1 with a new buffer (release it with delete[]) holding the whole file and a zero byte
// behind it, and the file's length; 0 when the file cannot be opened or read, the outputs
// untouched. Only a regular file is read: a folder, a device or a pipe gives 0 at once.
int ReadWholeFile(const char* name, char** data, int* size);

// The length of a regular file; -1 when there is none by that name or it cannot be opened.
std::int64_t FileLength(const char* name);

// The piece through which the update engine reads local files: a large file costs no more
// memory than a small one.
constexpr std::size_t kLocalReadPiece = 256 * 1024;

// Reads a file that must be exactly length bytes long from its start through piece (of
// pieceSize bytes), handing each part read to take in order; nothing more of the file is held
// in memory. 1 when the file was length bytes long and all of them were read; 0 when it
// cannot be opened, has another length or a read fails (take may have seen a part by then).
int ReadFileInPieces(const char* name, std::int64_t length, char* piece, std::size_t pieceSize,
                     const std::function<void(const char*, std::size_t)>& take);

// What tells a file's content apart from what it held before without reading it: its length,
// its last change (nanoseconds since 1970), its device and its file number.
struct FileIdentity {
    std::int64_t iSize = 0;
    std::int64_t iModified = 0;
    std::uint64_t uDevice = 0;
    std::uint64_t uNumber = 0;
};

inline bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.iSize == b.iSize && a.iModified == b.iModified && a.uDevice == b.uDevice &&
           a.uNumber == b.uNumber;
}

// 1 with the identity of the regular file named name; 0 when it cannot be opened.
int ReadFileIdentity(const char* name, FileIdentity& identity);

// 1 when the file now holds exactly those bytes. The file is replaced atomically: a crash or
// a full disk at any moment leaves the old content or the new one, whole. Missing folders of
// the path are made and a read-only flag is overridden. A replaced file keeps its permissions;
// a new file or folder gets the user's usual mode (what the umask leaves).
int WriteWholeFile(const char* name, const void* data, int length);

// WriteWholeFile for a file that holds a secret: made new, it is its owner's alone.
int WritePrivateFile(const char* name, const void* data, int length);

// 1 when every folder of the path exists afterwards; a null path gives 1.
int CreateFolderPath(const char* path);
