// The decompression calls of win32/compression.h.
#include "win32/compression.h"

#include "compress/frame_decoder.h"
#include "fs/surface.h"

#include <string>

using plat::compress::DecodeStatus;
using plat::compress::FrameDecoder;

// Puts a C-style handle interface over FrameDecoder: each handle is a heap object owning one
// decoder, which is opened, fed compressed pieces, asked whether its frame ended, and finally
// deleted. Decoder statuses become a BOOL plus the last error. A failed status sticks in the
// decoder, so later writes and the finish repeat it.
struct DecompressStreamObject {
    FrameDecoder decoder;
};

namespace {

DWORD error_of(DecodeStatus status) {
    switch (status) {
    case DecodeStatus::ok:
        return ERROR_SUCCESS;
    case DecodeStatus::no_library:
        return ERROR_MOD_NOT_FOUND;
    case DecodeStatus::cancelled:
        return ERROR_CANCELLED;
    case DecodeStatus::base_failed: // reported by the caller with the file's own error
    case DecodeStatus::invalid_data:
        break;
    }
    return ERROR_INVALID_DATA;
}

BOOL report(DecodeStatus status) {
    SetLastError(error_of(status));
    return status == DecodeStatus::ok;
}

} // namespace

BOOL CreateDecompressStreamA(LPCSTR base, DWORD maxOutput, DECOMPRESS_STREAM_HANDLE* stream) {
    if (stream == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *stream = nullptr;
    std::string base_path;
    // A null base leaves the path empty, and the decoder then maps no base.
    if (base != nullptr) {
        const auto path = plat::fs::surface_path(base);
        if (!path) return FALSE;
        base_path = *path;
    }
    auto* object = new DecompressStreamObject;
    const DecodeStatus status = object->decoder.open(base_path, maxOutput);
    if (status != DecodeStatus::ok) {
        // Read before the delete, since the error lives in the decoder.
        const int base_error = object->decoder.base_error();
        delete object;
        if (status == DecodeStatus::base_failed) return plat::fs::report(base_error);
        return report(status);
    }
    *stream = object;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL DecompressStreamWrite(DECOMPRESS_STREAM_HANDLE stream, LPCVOID data, DWORD size,
                           DECOMPRESS_OUTPUT_ROUTINE output, LPVOID context) {
    if (stream == nullptr || output == nullptr || (data == nullptr && size > 0)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    struct Forward {
        DECOMPRESS_OUTPUT_ROUTINE output;
        LPVOID context;
    } forward{output, context};
    // Captures nothing; the routine and its context travel through the pointer to forward, which
    // outlives the write. A FALSE from the routine ends the write with ERROR_CANCELLED.
    const auto give = [](void* to, const void* piece, std::size_t count) {
        const auto* f = static_cast<Forward*>(to);
        return f->output(f->context, piece, static_cast<DWORD>(count)) != FALSE;
    };
    return report(stream->decoder.write(data, size, give, &forward));
}

BOOL FinishDecompressStream(DECOMPRESS_STREAM_HANDLE stream) {
    if (stream == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Catches truncated input, which write accepts as merely wanting more: a frame that has not
    // ended gives ERROR_INVALID_DATA.
    return report(stream->decoder.finish());
}

BOOL CloseDecompressStream(DECOMPRESS_STREAM_HANDLE stream) {
    // Also unmaps the base; a null handle is a no-op.
    delete stream;
    return TRUE;
}
