// A temporary folder for tests that touch the file system. It becomes the current directory,
// holds the per-user data folder (so drive C: lies inside it) and is removed with everything
// in it afterwards, read-only parts included.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace tlg::test {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tlg-XXXXXX").string();
        root_ = std::filesystem::canonical(::mkdtemp(pattern.data()));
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
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder itself; the current directory is its "work" folder.
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path work() const { return root_ / "work"; }
    // The Linux folder of drive C:.
    std::filesystem::path drive_c() const { return root_ / "data" / "tovoliteguard" / "drive_c"; }

private:
    std::filesystem::path root_;
    std::filesystem::path old_cwd_;
    std::optional<std::string> old_xdg_;
};

} // namespace tlg::test
