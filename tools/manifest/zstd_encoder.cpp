#include "tools/manifest/zstd_encoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>

// For ZSTD_getCParams: the strategy a level takes for a given input.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

namespace {

int Clamped(std::size_t value, ZSTD_cParameter parameter) {
    const ZSTD_bounds bounds = ZSTD_cParam_getBounds(parameter);
    return static_cast<int>(std::clamp<std::uint64_t>(value, bounds.lowerBound, bounds.upperBound));
}

} // namespace

// The window covers the larger of base and file, as zstd's own patch mode sets it: a patch's
// matches point anywhere into the base. At the levels of the optimal parser the file goes into
// one job: with long-distance matching, libzstd's threaded compressor otherwise cuts it into
// jobs of eight times the reach of the level's match finder (64 MiB at level 19), and a day's
// change to a 120 MB database cut in two came out at 165 KB against 88 KB in one job, with
// twice the day's new lines as literals. The faster strategies do better in libzstd's own
// jobs (level 3: 100 KB against 107 KB). A file past libzstd's largest job still goes in
// several.
PatchLayout PatchLayoutFor(std::size_t baseSize, std::size_t contentSize, int level) {
    const std::size_t largest = std::max<std::size_t>({baseSize, contentSize, 1});
    PatchLayout layout;
    layout.iWindowLog =
        Clamped(static_cast<std::size_t>(std::bit_width(largest)) + 1, ZSTD_c_windowLog);
    if (ZSTD_getCParams(level, contentSize, baseSize).strategy >= ZSTD_btopt)
        layout.uJobSize = static_cast<std::size_t>(Clamped(contentSize, ZSTD_c_jobSize));
    return layout;
}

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
        const PatchLayout layout = PatchLayoutFor(base->size(), content.size(), level);
        if (!ZSTD_isError(result))
            result = ZSTD_CCtx_setParameter(c, ZSTD_c_windowLog, layout.iWindowLog);
        if (!ZSTD_isError(result))
            result = ZSTD_CCtx_setParameter(c, ZSTD_c_enableLongDistanceMatching, 1);
        // One worker thread, as zstd's command line runs: libzstd's threaded path lets the
        // long-distance matcher reach into the whole base at the high levels, where the
        // single-threaded one leaves patches many times larger (2.3 MB against 80 KB for a
        // day's change to a 40 MB database at level 19). A library built without threads
        // refuses the setting and compresses in this thread.
        if (!ZSTD_isError(result) && !ZSTD_isError(ZSTD_CCtx_setParameter(c, ZSTD_c_nbWorkers, 1)))
            result = ZSTD_CCtx_setParameter(c, ZSTD_c_jobSize, static_cast<int>(layout.uJobSize));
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
