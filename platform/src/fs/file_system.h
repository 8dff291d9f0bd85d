// File operations on Linux paths, for the layer's Win32 and CRT surface. Every operation
// reports the kernel's errno value (0 for success); nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::fs {

// A value and the errno value of the operation that made it; the value means something only
// when error is 0, unless the operation says otherwise.
template <class T> struct Outcome {
    T value{};
    int error = 0;
    bool ok() const { return error == 0; }
};

enum class Access { read, write, read_write };

struct OpenRequest {
    Access access = Access::read;
    bool create = false;
    bool truncate = false;
    bool exclusive = false;
    bool append = false;
    // Mode of a file that the open creates: owner read and write, or owner read only.
    bool writable_when_created = true;
};

// A descriptor of a regular file. As on Windows, a folder cannot be opened, and a file without
// its owner's write bit (read-only) cannot be opened for writing, whoever asks; a file that
// this very open creates read-only still gives a writable descriptor.
Outcome<int> open_file(const std::string& path, const OpenRequest& request);
// Reads until count bytes arrived or the file ended; value is the number read.
Outcome<std::size_t> read_file(int fd, void* buffer, std::size_t count);
// Writes all count bytes; on an error value says how many made it.
Outcome<std::size_t> write_file(int fd, const void* buffer, std::size_t count);
Outcome<std::int64_t> file_length(int fd);
int flush_file(int fd);
int close_file(int fd);

struct Attributes {
    bool directory = false;
    bool read_only = false; // the owner's write bit is missing
};
Outcome<Attributes> attributes(const std::string& path);

// Read-only clears every write bit; writable adds the owner's. Other bits stay.
int set_read_only(const std::string& path, bool read_only);

// Folders are made for their owner alone.
int make_folder(const std::string& path);
int remove_folder(const std::string& path);
int change_directory(const std::string& path);

// A read-only file is refused, as on Windows.
int remove_file(const std::string& path);

// Renames within one file system. Without replace an existing target is refused (EEXIST);
// with it, a read-only target or a folder is refused (EACCES). Write-through makes the new
// name durable before returning.
int move_file(const std::string& from, const std::string& to, bool replace, bool write_through);

// Creates path as a new empty file for its owner alone; EEXIST when it is already there.
int create_new_file(const std::string& path);

// The running program's file as it was started, read once as the program starts: a file
// replaced later (or just before) still gives the name it had.
Outcome<std::string> executable_path();

} // namespace plat::fs
