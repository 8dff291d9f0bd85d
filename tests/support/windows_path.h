// The Windows form of an absolute Linux path, as the program names its files: "Z:" for the
// root and "\" between the parts.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

namespace tlg::test {

inline std::string WindowsPath(const std::filesystem::path& path) {
    std::string text = "Z:" + path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

} // namespace tlg::test
