#include "compress/frame_decoder.h"

#include "compress/zstd_library.h"
#include "fs/file_system.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>

namespace plat::compress {

namespace {

// libzstd's own default bound, and the most a 64-bit decoder takes. A patch made with a long
// window against a base of N bytes asks for a window of up to twice the next power of two
// below N, so the bound follows the larger of base and result.
constexpr int kLeastWindowLog = 27;
constexpr int kMostWindowLog = 31;

int window_log_for(std::uint64_t largest) {
    const int bits = std::bit_width(std::max<std::uint64_t>(largest, 1)) + 1;
    return std::clamp(bits, kLeastWindowLog, kMostWindowLog);
}

} // namespace

FrameDecoder::~FrameDecoder() {
    if (m_context != nullptr) zstd::library()->freeDCtx(m_context);
    if (m_base != nullptr) munmap(m_base, m_base_size);
}

DecodeStatus FrameDecoder::fail(DecodeStatus status) {
    m_status = status;
    return status;
}

DecodeStatus FrameDecoder::map_base(const std::string& path) {
    const Outcome<int> fd = fs::open_file(path, fs::OpenRequest{});
    if (!fd.ok()) {
        m_base_error = fd.error;
        return DecodeStatus::base_failed;
    }
    struct stat st {};
    if (fstat(fd.value, &st) != 0) m_base_error = errno;
    m_base_size = static_cast<std::size_t>(st.st_size);
    if (m_base_error == 0 && m_base_size > 0) {
        void* mapped = mmap(nullptr, m_base_size, PROT_READ, MAP_PRIVATE, fd.value, 0);
        if (mapped == MAP_FAILED)
            m_base_error = errno;
        else
            m_base = mapped;
    }
    fs::close_file(fd.value);
    if (m_base_error != 0) {
        m_base_size = 0;
        return DecodeStatus::base_failed;
    }
    return DecodeStatus::ok;
}

DecodeStatus FrameDecoder::open(const std::string& base_path, std::uint64_t max_output) {
    const zstd::Library* z = zstd::library();
    if (z == nullptr) return fail(DecodeStatus::no_library);
    if (!base_path.empty()) {
        const DecodeStatus mapped = map_base(base_path);
        if (mapped != DecodeStatus::ok) return fail(mapped);
    }
    m_context = z->createDCtx();
    if (m_context == nullptr) return fail(DecodeStatus::no_library);
    const int window_log = window_log_for(std::max<std::uint64_t>(m_base_size, max_output));
    if (z->isError(z->DCtx_setParameter(m_context, ZSTD_d_windowLogMax, window_log)))
        return fail(DecodeStatus::invalid_data);
    // The base is the history the patch's matches point into; it serves this one frame.
    if (!base_path.empty() && z->isError(z->DCtx_refPrefix(m_context, m_base, m_base_size)))
        return fail(DecodeStatus::invalid_data);
    m_out.resize(z->DStreamOutSize());
    m_max_output = max_output;
    return m_status = DecodeStatus::ok;
}

DecodeStatus FrameDecoder::write(const void* data, std::size_t size, Output output, void* context) {
    if (m_status != DecodeStatus::ok) return m_status;
    const zstd::Library* z = zstd::library();
    ZSTD_inBuffer in{data, size, 0};
    for (;;) {
        if (m_frame_ended)
            return in.pos < in.size ? fail(DecodeStatus::invalid_data) : DecodeStatus::ok;
        ZSTD_outBuffer out{m_out.data(), m_out.size(), 0};
        const std::size_t left = z->decompressStream(m_context, &out, &in);
        if (z->isError(left)) return fail(DecodeStatus::invalid_data);
        if (out.pos > 0) {
            m_produced += out.pos;
            if (m_produced > m_max_output) return fail(DecodeStatus::invalid_data);
            if (!output(context, m_out.data(), out.pos)) return fail(DecodeStatus::cancelled);
        }
        if (left == 0) {
            m_frame_ended = true;
            continue;
        }
        // A full buffer may hide more result; otherwise the decoder wants more input.
        if (in.pos == in.size && out.pos < out.size) return DecodeStatus::ok;
    }
}

DecodeStatus FrameDecoder::finish() {
    if (m_status != DecodeStatus::ok) return m_status;
    return m_frame_ended ? DecodeStatus::ok : fail(DecodeStatus::invalid_data);
}

} // namespace plat::compress
