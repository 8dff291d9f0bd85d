/*
 * Makes a uniquely named folder, fills it on request and deletes it again with the object.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tlg::test {

TempDir::TempDir() {
    // mkdtemp replaces the six X's in place, so pattern holds the real folder name only after the
    // call succeeds.
    std::string pattern = (std::filesystem::temp_directory_path() / "tlg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir() {
    // Parts a test made read-only are opened up first, so that nothing stays behind.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::WriteFile(const std::string& name, const std::string& content) const {
    // An absolute name would replace m_path in this join, so name has to be relative; "a/b.txt"
    // gets its folder "a" made first.
    std::filesystem::path path = std::filesystem::path(m_path) / name;
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the bytes of content exactly as given.
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return path.string();
}

} // namespace tlg::test
