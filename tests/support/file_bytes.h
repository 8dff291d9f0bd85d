// A file's bytes as a whole, read or written in one call.
#pragma once

#include <string>

namespace tlg::test {

// The bytes of the file at path; "" when it cannot be read.
std::string ReadFile(const std::string& path);
// Writes bytes as the whole file at path, making its folders.
void WriteFile(const std::string& path, const std::string& bytes);

} // namespace tlg::test
