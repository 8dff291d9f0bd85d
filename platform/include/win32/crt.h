// The C run-time's low-level file calls, with the run-time's flag values. Names are Windows
// paths (see files.h); descriptors are inherited by no child process. On failure the calls
// return -1 (getcwd: null) and set the last error; errno holds the Linux reason.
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

// A file created here gets owner read and write (or owner read only when the permission lacks
// _S_IWRITE), never access for group or others. As on Windows, a folder cannot be opened and
// a read-only file cannot be opened for writing.
int _open(const char* name, int flags, int permission = _S_IREAD | _S_IWRITE);
// Reads until count bytes arrived or the file ended: the number read, -1 on error.
int _read(int fd, void* buffer, unsigned int count);
// Writes all count bytes: count, or -1 on an error before the first byte, or the number that
// was written when the disk filled up or another error stopped it.
int _write(int fd, const void* buffer, unsigned int count);
long _filelength(int fd);
// Flushes the file's data to the disk.
int _commit(int fd);
int _close(int fd);

// _S_IREAD alone makes the file read-only (no write bit for anyone); with _S_IWRITE it
// becomes writable for its owner. Other permission bits stay.
int _chmod(const char* name, int permission);

// The current directory's Windows form, null when it does not fit size bytes. A file that
// also sees the C library's getcwd(char*, size_t) must pass an int size to reach this one.
char* getcwd(char* buffer, int size);
int _chdir(const char* path);
// The folder is made for its owner alone.
int _mkdir(const char* path);
int _rmdir(const char* path);
