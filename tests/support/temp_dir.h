// A fresh folder under the system's temporary folder, removed with everything in it,
// read-only parts included.
#pragma once

#include <string>

namespace tlg::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Path of a name inside the folder.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    // Writes a file below the folder (making its folders) and answers its full path.
    std::string WriteFile(const std::string& name, const std::string& content) const;

private:
    std::string m_path;
};

} // namespace tlg::test
