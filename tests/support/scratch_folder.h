// A temporary folder (a TempDir) for tests that touch the file system. It becomes the current
// directory, holds the per-user data folder (so drive C: lies inside it) and is removed with
// everything in it afterwards, read-only parts included.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace tlg::test {

class ScratchFolder {
public:
    ScratchFolder() : root_(std::filesystem::canonical(folder_.Path())) {
        old_cwd_ = std::filesystem::current_path();
        if (const char* xdg = std::getenv("XDG_DATA_HOME")) old_xdg_ = xdg;
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        std::filesystem::create_directory(root_ / "work");
        std::filesystem::current_path(root_ / "work");
    }
    ~ScratchFolder() {
        std::filesystem::current_path(old_cwd_);
        if (old_xdg_)
            ::setenv("XDG_DATA_HOME", old_xdg_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder itself; the current directory is its "work" folder.
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path work() const { return root_ / "work"; }
    // The Linux folder of drive C:.
    std::filesystem::path drive_c() const { return root_ / "data" / "tovoliteguard" / "drive_c"; }

private:
    TempDir folder_;
    std::filesystem::path root_;
    std::filesystem::path old_cwd_;
    std::optional<std::string> old_xdg_;
};

} // namespace tlg::test
