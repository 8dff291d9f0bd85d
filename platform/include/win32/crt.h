// The C run-time's low-level file calls, with the run-time's flag values, and its secure
// random numbers. Names are Windows paths (see files.h); descriptors are inherited by no child
// process. On failure the calls return -1 (getcwd: null) and set the last error; errno holds
// the Linux reason.
#pragma once

#include "win32/base.h"

constexpr int _O_RDONLY = 0x0000;
constexpr int _O_WRONLY = 0x0001;
constexpr int _O_RDWR = 0x0002;
constexpr int _O_APPEND = 0x0008;
constexpr int _O_CREAT = 0x0100;
constexpr int _O_TRUNC = 0x0200;
constexpr int _O_EXCL = 0x0400;
constexpr int _O_BINARY = 0x8000; // every file is binary here

constexpr int _S_IREAD = 0x0100;
constexpr int _S_IWRITE = 0x0080;
// The layer's own: a file that _open creates with it is its owner's alone, for files that hold
// a secret.
constexpr int _S_IPRIVATE = 0x0800;

// A file created here gets the user's usual mode: read and write for everyone the umask
// leaves, read only without _S_IWRITE; _S_IPRIVATE keeps group and others out. Only regular
// files open: a folder, a device or a pipe is refused at once (ERROR_ACCESS_DENIED), and, as
// on Windows, a read-only file cannot be opened for writing.
int _open(const char* name, int flags, int permission = _S_IREAD | _S_IWRITE);
// Reads until count bytes arrived or the file ended: the number read, -1 on error.
int _read(int fd, void* buffer, unsigned int count);
// Writes all count bytes: count, or -1 on an error before the first byte, or the number that
// was written when the disk filled up or another error stopped it.
int _write(int fd, const void* buffer, unsigned int count);
long _filelength(int fd);
// The layer's own: what tells an open file's content apart from what it held before without
// reading it: its length, its last change of content (nanoseconds since 1970) and its device
// and file number. Content written in place keeps none of them all.
struct _file_identity {
    long long size;
    long long modified;
    unsigned long long device;
    unsigned long long number;
};
int _fidentity(int fd, _file_identity* identity);
// Flushes the file's data to the disk.
int _commit(int fd);
int _close(int fd);

// _S_IREAD alone makes the file read-only (no write bit for anyone); with _S_IWRITE it
// becomes writable for its owner. Other permission bits stay. The call acts on the name
// itself: on a symbolic link it fails and changes nothing.
int _chmod(const char* name, int permission);

// The current directory's Windows form, null when it does not fit size bytes. A file that
// also sees the C library's getcwd(char*, size_t) must pass an int size to reach this one.
char* getcwd(char* buffer, int size);
int _chdir(const char* path);
// The folder gets the user's usual mode (everything the umask leaves).
int _mkdir(const char* path);
int _rmdir(const char* path);

// A random number from the kernel's secure generator: 0, or EINVAL for a null pointer.
int rand_s(unsigned int* value);
