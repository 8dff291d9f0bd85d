// A shared library opened at run time rather than linked, as LoadLibrary and GetProcAddress
// open one: the layer keeps large libraries (SDL2, libcurl) off every start this way. It stays
// loaded for the rest of the process.
//
// The library is opened by its full path in the system's library folders, never by its bare
// name: the loader would search LD_LIBRARY_PATH first, and an empty element there (the common
// "LD_LIBRARY_PATH=$LD_LIBRARY_PATH:/x") means the current folder, which is the installation
// folder that the update server fills.
#pragma once

#include <string>
#include <vector>

namespace plat::kernel {

// The folders the system's packages install shared libraries into, in the loader's order:
// the multiarch folders of Debian and its derivatives, then lib64 and lib.
const std::vector<std::string>& system_library_folders();

class RunTimeLibrary {
public:
    // Opens soname from the first of the system's library folders that holds it.
    explicit RunTimeLibrary(const char* soname);
    // Opens soname from the first of folders that holds it.
    RunTimeLibrary(const char* soname, const std::vector<std::string>& folders);
    RunTimeLibrary(const RunTimeLibrary&) = delete;
    RunTimeLibrary& operator=(const RunTimeLibrary&) = delete;

    // Sets function to the library's function of that name; a missing one (or a library that
    // did not open) leaves it null and the library not loaded.
    template <class Function> void find(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(symbol(name));
    }

    // Marks the library unusable for a reason of the caller's (a set-up call that failed);
    // the first reason stays.
    void fail(std::string why);

    // True while the library opened and had every function asked for.
    bool loaded() const { return failure_.empty(); }
    // Why it is not: the loader's message, the first function missing, or the caller's reason.
    const std::string& failure() const { return failure_; }
    // The file the library was opened from; empty when it is in none of the folders.
    const std::string& path() const { return path_; }

private:
    void* symbol(const char* name);

    const std::string soname_;
    std::string path_;
    std::string failure_;
    void* handle_ = nullptr;
};

// A library opened at run time with its table of functions: Functions is a struct of function
// pointers that find_all fills from the library, each loader listing its functions once.
// A loader keeps one as a function-local static, so the library loads once, on the first call
// from any thread, and stays for the rest of the process.
template <class Functions> class LibraryTable {
public:
    using FindAll = void (*)(RunTimeLibrary& library, Functions& functions);
    // What the library needs done before its first use (libcurl's global set-up), once every
    // function is found: null when it went well, else why the library cannot be used.
    using SetUp = const char* (*)(const Functions& functions);

    LibraryTable(const char* soname, FindAll find_all, SetUp set_up = nullptr) : library_(soname) {
        find_all(library_, functions_);
        if (!library_.loaded() || !set_up) return;
        if (const char* why = set_up(functions_)) library_.fail(why);
    }

    // Every function of the table, the set-up done; null when the library is not installed,
    // lacks one of them or could not be set up.
    const Functions* functions() const { return library_.loaded() ? &functions_ : nullptr; }
    // Why functions() is null.
    const std::string& failure() const { return library_.failure(); }

private:
    RunTimeLibrary library_;
    Functions functions_;
};

} // namespace plat::kernel
