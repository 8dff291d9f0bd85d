#include "tools/manifest/zstd_encoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <zstd.h>

namespace {

// The window a patch needs: its matches point anywhere into the base, so the window covers
// the larger of base and file (as zstd's own patch mode sets it), within libzstd's bounds.
int PatchWindowLog(std::size_t largest) {
    const int bits = std::bit_width(std::max<std::uint64_t>(largest, 1)) + 1;
    const ZSTD_bounds bounds = ZSTD_cParam_getBounds(ZSTD_c_windowLog);
    return std::clamp(bits, bounds.lowerBound, bounds.upperBound);
}

} // namespace

bool EncodeFrame(std::string_view content, const std::string_view* base, int level,
                 std::string& frame, std::string& error) {
    const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> cctx(ZSTD_createCCtx(),
                                                                    ZSTD_freeCCtx);
    if (!cctx) {
        error = "zstd could not set up a compressor";
        return false;
    }
    ZSTD_CCtx* c = cctx.get();
    std::size_t result = ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, level);
    if (!ZSTD_isError(result)) result = ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1);
    if (base != nullptr) {
        const int log = PatchWindowLog(std::max(base->size(), content.size()));
        if (!ZSTD_isError(result)) result = ZSTD_CCtx_setParameter(c, ZSTD_c_windowLog, log);
        if (!ZSTD_isError(result))
            result = ZSTD_CCtx_setParameter(c, ZSTD_c_enableLongDistanceMatching, 1);
        // One worker thread, as zstd's command line runs: libzstd's threaded path lets the
        // long-distance matcher reach into the whole base at the high levels, where the
        // single-threaded one leaves patches many times larger (2.3 MB against 80 KB for a
        // day's change to a 40 MB database at level 19). A library built without threads
        // refuses the setting and compresses in this thread.
        if (!ZSTD_isError(result)) ZSTD_CCtx_setParameter(c, ZSTD_c_nbWorkers, 1);
        if (!ZSTD_isError(result)) result = ZSTD_CCtx_refPrefix(c, base->data(), base->size());
    }
    if (!ZSTD_isError(result)) {
        frame.resize(ZSTD_compressBound(content.size()));
        result = ZSTD_compress2(c, frame.data(), frame.size(), content.data(), content.size());
    }
    if (ZSTD_isError(result)) {
        error = std::string("zstd: ") + ZSTD_getErrorName(result);
        return false;
    }
    frame.resize(result);
    return true;
}
