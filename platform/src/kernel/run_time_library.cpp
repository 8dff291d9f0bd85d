/*
 * Opens a library and looks up its functions, keeping the first failure as the reason it is
 * unusable.
 */
#include "kernel/run_time_library.h"

#include <dlfcn.h>

namespace plat::kernel {

// RTLD_NOW resolves the library's undefined symbols here, so an incomplete one fails at opening
// and not in a later call.
RunTimeLibrary::RunTimeLibrary(const char* soname)
    : m_soname(soname), m_handle(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (!m_handle) m_failure = dlerror();
}

void RunTimeLibrary::fail(std::string why) {
    if (m_failure.empty()) m_failure = std::move(why);
}

void* RunTimeLibrary::symbol(const char* name) {
    if (!m_handle) return nullptr; // dlsym would search the whole process instead
    void* found = dlsym(m_handle, name);
    if (!found) fail(m_soname + " lacks " + name);
    return found;
}

} // namespace plat::kernel
