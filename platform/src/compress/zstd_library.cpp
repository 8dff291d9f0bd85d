#include "compress/zstd_library.h"

#include "kernel/run_time_library.h"

namespace plat::compress::zstd {

namespace {

// The run-time name of libzstd 1.x.
constexpr const char* kSoname = "libzstd.so.1";

kernel::RunTimeLibrary& opened() {
    static kernel::RunTimeLibrary zstd(kSoname);
    return zstd;
}

const Library* load() {
    kernel::RunTimeLibrary& zstd = opened();
    static Library functions;
#define TLG_ZSTD_FIND(name) zstd.find(functions.name, "ZSTD_" #name);
    TLG_ZSTD_FUNCTIONS(TLG_ZSTD_FIND)
#undef TLG_ZSTD_FIND
    return zstd.loaded() ? &functions : nullptr;
}

} // namespace

const Library* library() {
    static const Library* const loaded = load();
    return loaded;
}

const std::string& load_failure() {
    library();
    return opened().failure();
}

} // namespace plat::compress::zstd
