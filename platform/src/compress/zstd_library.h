// libzstd, opened when the process first decodes a frame rather than when it starts. Most runs
// decode nothing; libcurl, which every run that fetches opens, has usually loaded it already.
#pragma once

#include <zstd.h>

#include <string>

namespace plat::compress::zstd {

// Every zstd function the layer calls, named without the "ZSTD_" prefix.
#define TLG_ZSTD_FUNCTIONS(X)                                                                      \
    X(createDCtx)                                                                                  \
    X(freeDCtx)                                                                                    \
    X(DCtx_setParameter)                                                                           \
    X(DCtx_refPrefix)                                                                              \
    X(decompressStream)                                                                            \
    X(DStreamOutSize)                                                                              \
    X(isError)

struct Library {
#define TLG_ZSTD_POINTER(name) decltype(&::ZSTD_##name) name = nullptr;
    TLG_ZSTD_FUNCTIONS(TLG_ZSTD_POINTER)
#undef TLG_ZSTD_POINTER
};

// The library with all of its functions, loaded at the first call; null when libzstd is not
// installed or lacks one of them.
const Library* library();

// Why library() is null: the loader's message or the missing function.
const std::string& load_failure();

} // namespace plat::compress::zstd
