/*
 * Moves whole files to and from strings in binary mode, byte for byte; a write makes missing
 * parent folders first, then replaces the old contents.
 */
#include "tests/support/file_bytes.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tlg::test {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace tlg::test
