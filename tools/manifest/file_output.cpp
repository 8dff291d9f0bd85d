/*
 * Writes whole files so that a failed write leaves no partial file under the wanted name. Both
 * public writers open a descriptor and hand it to one helper that writes, syncs and closes it, and
 * they unlink their file if that fails. Replacing goes through a temporary name and a rename,
 * while a private file is created directly under its own name.
 */
#include "tools/manifest/file_output.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes text to the open file fd, makes it durable and closes it; false with the reason.
bool FinishFile(int fd, const std::string& path, std::string_view text, std::string& error) {
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    // close stands first so that it runs even after a failed write.
    ok = close(fd) == 0 && ok;
    if (!ok) error = path + ": " + std::strerror(errno);
    return ok;
}

} // namespace

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        // write may take just part of the text, so the loop drops what was written and goes on
        // with the rest.
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The end of a temporary file's name; mkstemp puts six letters or digits in place of the Xs.
constexpr std::string_view kTemporaryEnd = ".XXXXXX";

bool IsTemporaryOf(std::string_view name, std::string_view target) {
    if (name.size() != target.size() + kTemporaryEnd.size() || !name.starts_with(target) ||
        name[target.size()] != '.')
        return false;
    // For the target tlgrep.ini, the name tlgrep.ini.aB3xY9 has 10 + 7 characters and leaves
    // aB3xY9 to check here.
    const std::string_view made = name.substr(target.size() + 1);
    return std::all_of(made.begin(), made.end(), [](char c) { return std::isalnum(c) != 0; });
}

bool ReplaceFile(const std::string& path, std::string_view text, std::string& error) {
    std::string temp = path + std::string(kTemporaryEnd);
    // mkstemp fills in the Xs inside temp itself, so temp holds the real name for the later unlink
    // and rename.
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // The mask can be read only by setting it, so it is put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    // mkstemp creates the file for its owner alone; with a mask of 022 this gives the usual 0644,
    // so other users can read it.
    if (fchmod(fd, 0666 & ~mask) != 0) {
        error = path + ": " + std::strerror(errno);
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    bool ok = FinishFile(fd, path, text, error);
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = path + ": " + std::strerror(errno);
    }
    if (!ok) unlink(temp.c_str());
    return ok;
}

bool CreatePrivateFile(const std::string& path, std::string_view text, std::string& error) {
    // O_EXCL makes the call fail on an existing file, so the unlink below removes just what this
    // call created.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = FinishFile(fd, path, text, error);
    if (!ok) unlink(path.c_str());
    return ok;
}
