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
    // A file that the open creates gets the user's usual mode (read and write for everyone the
    // umask leaves), or read only for them; owner_only keeps group and others out.
    bool writable_when_created = true;
    bool owner_only = false;
};

// A descriptor of a regular file. Anything else is refused (EACCES) without waiting on it: a
// folder, a device, a pipe nobody writes to. As on Windows, a file without its owner's write
// bit (read-only) cannot be opened for writing, whoever asks; a file that this very open
// creates read-only still gives a writable descriptor.
Outcome<int> open_file(const std::string& path, const OpenRequest& request);
// Reads until count bytes arrived or the file ended; value is the number read.
Outcome<std::size_t> read_file(int fd, void* buffer, std::size_t count);
// Writes all count bytes; on an error value says how many made it.
Outcome<std::size_t> write_file(int fd, const void* buffer, std::size_t count);
Outcome<std::int64_t> file_length(int fd);
struct FileIdentity {
    std::int64_t size, modified;
    std::uint64_t device, number;
};
Outcome<FileIdentity> file_identity(int fd);
int flush_file(int fd);
int close_file(int fd);

// "Read-only" belongs to the name itself: a symbolic link is never read-only, whatever it
// points to, and the flag is never changed through one.
struct Attributes {
    bool directory = false; // the name is a folder or a link to one
    bool read_only = false; // the owner's write bit is missing
};
Outcome<Attributes> attributes(const std::string& path);

// Read-only clears every write bit; writable adds the owner's. Other bits stay. A symbolic
// link has no flag of its own: EPERM, and nothing changes.
int set_read_only(const std::string& path, bool read_only);

// Folders get the user's usual mode (everything the umask leaves).
int make_folder(const std::string& path);
int remove_folder(const std::string& path);
int change_directory(const std::string& path);

// A read-only file is refused, as on Windows.
int remove_file(const std::string& path);

// Removes path only when it is a regular file of the calling user that is not read-only
// (EACCES otherwise), never through a symbolic link: not the name itself, and not a folder
// on the way of a relative path (ELOOP or ENOTDIR).
int remove_own_file(const std::string& path);

// Renames within one file system. Without replace an existing target is refused (EEXIST);
// with it, a read-only target or a folder is refused (EACCES). Write-through makes the new
// name durable before returning.
int move_file(const std::string& from, const std::string& to, bool replace, bool write_through);

// Gives replacement the name replaced, which must exist (ENOENT), with the permissions of
// the file it replaces. A folder or a read-only file is not replaced (EACCES); a symbolic
// link has no permissions of its own, so the replacement keeps its own.
int replace_file(const std::string& replaced, const std::string& replacement);

// The running program's file as it was started, read once as the program starts: a file
// replaced later (or just before) still gives the name it had.
Outcome<std::string> executable_path();

} // namespace plat::fs
