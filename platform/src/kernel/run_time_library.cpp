#include "kernel/run_time_library.h"

#include <dlfcn.h>
#include <unistd.h>

#ifndef TLG_LIBRARY_ARCHITECTURE
#error "TLG_LIBRARY_ARCHITECTURE must name the multiarch folder (may be empty)"
#endif

namespace plat::kernel {

const std::vector<std::string>& system_library_folders() {
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> list;
        const std::string architecture = TLG_LIBRARY_ARCHITECTURE;
        if (!architecture.empty()) {
            list.push_back("/usr/lib/" + architecture);
            list.push_back("/lib/" + architecture);
        }
        for (const char* folder : {"/usr/lib64", "/lib64", "/usr/lib", "/lib"})
            list.emplace_back(folder);
        return list;
    }();
    return folders;
}

RunTimeLibrary::RunTimeLibrary(const char* soname)
    : RunTimeLibrary(soname, system_library_folders()) {}

RunTimeLibrary::RunTimeLibrary(const char* soname, const std::vector<std::string>& folders)
    : soname_(soname) {
    for (const std::string& folder : folders) {
        std::string path = folder + "/" + soname_;
        if (access(path.c_str(), F_OK) != 0) continue;
        // A path with a "/" is opened as it is: LD_LIBRARY_PATH plays no part.
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) failure_ = dlerror();
        path_ = std::move(path);
        return;
    }
    failure_ = soname_ + " is in none of the system's library folders";
}

void RunTimeLibrary::fail(std::string why) {
    if (failure_.empty()) failure_ = std::move(why);
}

void* RunTimeLibrary::symbol(const char* name) {
    if (!handle_) return nullptr; // dlsym would search the whole process instead
    void* found = dlsym(handle_, name);
    if (!found) fail(soname_ + " lacks " + name);
    return found;
}

} // namespace plat::kernel
