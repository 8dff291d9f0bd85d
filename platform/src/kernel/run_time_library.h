// A shared library opened at run time rather than linked, as LoadLibrary and GetProcAddress
// open one: the layer keeps large libraries (SDL2, libcurl) off every start this way. It stays
// loaded for the rest of the process.
#pragma once

#include <string>

namespace plat::kernel {

class RunTimeLibrary {
public:
    explicit RunTimeLibrary(const char* soname);
    RunTimeLibrary(const RunTimeLibrary&) = delete;
    RunTimeLibrary& operator=(const RunTimeLibrary&) = delete;

    // Sets function to the library's function of that name; a missing one (or a library that
    // did not open) leaves it null and the library not loaded.
    template <class Function>
    void find(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(symbol(name));
    }

    // Marks the library unusable for a reason of the caller's (a set-up call that failed);
    // the first reason stays.
    void fail(std::string why);

    // True while the library opened and had every function asked for.
    bool loaded() const { return m_failure.empty(); }
    // Why it is not: the loader's message, the first function missing, or the caller's reason.
    const std::string& failure() const { return m_failure; }

private:
    void* symbol(const char* name);

    const std::string m_soname;
    void* const m_handle;
    std::string m_failure;
};

} // namespace plat::kernel
