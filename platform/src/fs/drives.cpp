#include "fs/drives.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>

namespace plat::fs {
namespace {

bool absolute_setting(const char* value) {
    return value && value[0] == '/';
}

// Where per-user data lives, following the XDG base directory rules: a relative or empty
// $XDG_DATA_HOME is ignored.
std::optional<std::string> user_data_folder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (absolute_setting(xdg)) return std::string(xdg);
    const char* home = std::getenv("HOME");
    if (absolute_setting(home)) return std::string(home) + "/.local/share";
    return std::nullopt;
}

// mkdir -p with owner-only access for the folders it makes.
void make_folders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return;
        if (slash == std::string::npos) return;
    }
}

} // namespace

std::optional<std::string> drive_root(char letter) {
    switch (letter) {
    case 'Z':
    case 'z':
        return std::string("/");
    case 'C':
    case 'c': {
        auto data = user_data_folder();
        if (!data) return std::nullopt;
        std::string root;
        for (char c : *data + "/tovoliteguard/drive_c")
            if (c != '/' || root.empty() || root.back() != '/') root += c;
        make_folders(root);
        return root;
    }
    default:
        return std::nullopt;
    }
}

} // namespace plat::fs
