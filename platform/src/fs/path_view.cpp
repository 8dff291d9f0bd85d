#include "fs/path_view.h"

#include "fs/drives.h"
#include "text/cp1250.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace plat::fs {
namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool starts_with_drive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string with_slashes(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string with_backslashes(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

// The folder root followed by the names of rest, with "." and ".." resolved by name as
// Windows does; ".." at the root stays at the root.
std::string resolve_under(const std::string& root, std::string_view rest) {
    std::vector<std::string_view> names;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = start;
        while (end < rest.size() && !is_separator(rest[end]))
            ++end;
        const std::string_view name = rest.substr(start, end - start);
        if (name == "..") {
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        start = end + 1;
    }
    std::string out = root;
    for (std::string_view name : names) {
        if (out.back() != '/') out += '/';
        out += name;
    }
    if (!names.empty() && is_separator(rest.back())) out += '/';
    return out;
}

// The drive letter on which the current directory lies; Z: when it cannot be had.
char current_drive() {
    const auto cwd = current_directory();
    return cwd ? windows_path(*cwd)[0] : 'Z';
}

bool same_letter(char a, char b) {
    return (a | 0x20) == (b | 0x20);
}

std::optional<std::string> real_path(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return std::nullopt;
    std::string out(resolved);
    std::free(resolved);
    return out;
}

// The rest of path after folder, when path is folder itself or lies inside it.
std::optional<std::string_view> inside(std::string_view path, std::string_view folder) {
    if (path.substr(0, folder.size()) != folder) return std::nullopt;
    const std::string_view rest = path.substr(folder.size());
    if (!rest.empty() && rest[0] != '/') return std::nullopt;
    return rest;
}

} // namespace

std::optional<std::string> current_directory() {
    std::string buffer(PATH_MAX, '\0');
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

std::optional<std::string> linux_path(std::string_view windows) {
    if (windows.empty()) return std::nullopt;
    const std::string path = text::utf8_from_cp1250(windows);
    if (path[0] == '/') return path;
    if (path[0] == '\\') {
        if (path.size() > 1 && is_separator(path[1])) return std::nullopt;
        const auto root = drive_root(current_drive());
        if (!root) return std::nullopt;
        return resolve_under(*root, std::string_view(path).substr(1));
    }
    if (!starts_with_drive(path)) return with_slashes(path);

    const auto root = drive_root(path[0]);
    if (!root) return std::nullopt;
    const std::string_view rest = std::string_view(path).substr(2);
    if (!rest.empty() && is_separator(rest[0])) return resolve_under(*root, rest);
    // "X:name": Windows keeps a current directory per drive; here there is one, so a name on
    // its drive counts from it and a name on any other drive from that drive's root.
    if (same_letter(path[0], current_drive())) {
        auto cwd = current_directory();
        if (cwd) {
            if (!rest.empty() && cwd->back() != '/') *cwd += '/';
            return *cwd + with_slashes(rest);
        }
    }
    return resolve_under(*root, rest);
}

std::string windows_path(std::string_view native) {
    std::string windows;
    if (native.empty() || native[0] != '/') {
        windows = with_backslashes(native);
    } else {
        // The folder of C: may be reached through a symbolic link; the kernel reports the
        // real path, so both spellings count.
        std::optional<std::string_view> rest;
        if (const auto c_root = drive_root('C')) {
            rest = inside(native, *c_root);
            const auto c_real = rest ? std::nullopt : real_path(*c_root);
            if (c_real) rest = inside(native, *c_real);
        }
        if (rest)
            windows = "C:" + (rest->empty() ? std::string("\\") : with_backslashes(*rest));
        else
            windows = "Z:" + with_backslashes(native);
    }
    return text::cp1250_from_utf8(windows);
}

} // namespace plat::fs
