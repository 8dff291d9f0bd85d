/*
 * Loads libzstd once for the whole process: the first call of library() or load_failure() builds
 * the shared table, and later calls read the same outcome.
 */
#include "compress/zstd_library.h"

#include "kernel/run_time_library.h"

namespace plat::compress::zstd {

namespace {

// The run-time name of libzstd 1.x.
constexpr const char* kSoname = "libzstd.so.1";

void find_functions(kernel::RunTimeLibrary& zstd, Library& functions) {
// For isError this gives zstd.find(functions.isError, "ZSTD_isError").
#define TLG_ZSTD_FIND(name) zstd.find(functions.name, "ZSTD_" #name);
    TLG_ZSTD_FUNCTIONS(TLG_ZSTD_FIND)
#undef TLG_ZSTD_FIND
}

const kernel::LibraryTable<Library>& loaded() {
    static const kernel::LibraryTable<Library> zstd(kSoname, find_functions);
    return zstd;
}

} // namespace

const Library* library() {
    return loaded().functions();
}

const std::string& load_failure() {
    return loaded().failure();
}

} // namespace plat::compress::zstd
