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

// How much result passes between two releases of the base's pages (see write).
constexpr std::uint64_t kBaseReleaseInterval = std::uint64_t{8} << 20;

int window_log_for(std::uint64_t largest) {
    const int bits = std::bit_width(std::max<std::uint64_t>(largest, 1)) + 1;
    return std::clamp(bits, kLeastWindowLog, kMostWindowLog);
}

} // namespace

FrameDecoder::~FrameDecoder() {
    if (context_ != nullptr) zstd::library()->freeDCtx(context_);
    if (base_ != nullptr) munmap(base_, base_size_);
}

DecodeStatus FrameDecoder::fail(DecodeStatus status) {
    status_ = status;
    return status;
}

DecodeStatus FrameDecoder::map_base(const std::string& path) {
    const Outcome<int> fd = fs::open_file(path, fs::OpenRequest{});
    if (!fd.ok()) {
        base_error_ = fd.error;
        return DecodeStatus::base_failed;
    }
    struct stat st {};
    if (fstat(fd.value, &st) != 0) base_error_ = errno;
    base_size_ = static_cast<std::size_t>(st.st_size);
    if (base_error_ == 0 && base_size_ > 0) {
        void* mapped = mmap(nullptr, base_size_, PROT_READ, MAP_PRIVATE, fd.value, 0);
        if (mapped == MAP_FAILED)
            base_error_ = errno;
        else
            base_ = mapped;
    }
    fs::close_file(fd.value);
    if (base_error_ != 0) {
        base_size_ = 0;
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
    context_ = z->createDCtx();
    if (context_ == nullptr) return fail(DecodeStatus::no_library);
    const int window_log = window_log_for(std::max<std::uint64_t>(base_size_, max_output));
    if (z->isError(z->DCtx_setParameter(context_, ZSTD_d_windowLogMax, window_log)))
        return fail(DecodeStatus::invalid_data);
    // The base is the history the patch's matches point into; it serves this one frame.
    if (!base_path.empty() && z->isError(z->DCtx_refPrefix(context_, base_, base_size_)))
        return fail(DecodeStatus::invalid_data);
    out_.resize(z->DStreamOutSize());
    max_output_ = max_output;
    return status_ = DecodeStatus::ok;
}

DecodeStatus FrameDecoder::write(const void* data, std::size_t size, Output output, void* context) {
    if (status_ != DecodeStatus::ok) return status_;
    const zstd::Library* z = zstd::library();
    ZSTD_inBuffer in{data, size, 0};
    for (;;) {
        if (frame_ended_)
            return in.pos < in.size ? fail(DecodeStatus::invalid_data) : DecodeStatus::ok;
        ZSTD_outBuffer out{out_.data(), out_.size(), 0};
        const std::size_t left = z->decompressStream(context_, &out, &in);
        if (z->isError(left)) return fail(DecodeStatus::invalid_data);
        if (out.pos > 0) {
            produced_ += out.pos;
            if (produced_ > max_output_) return fail(DecodeStatus::invalid_data);
            if (!output(context, out_.data(), out.pos)) return fail(DecodeStatus::cancelled);
            if (produced_ - released_at_ >= kBaseReleaseInterval) release_base_pages();
        }
        if (left == 0) {
            frame_ended_ = true;
            continue;
        }
        // A full buffer may hide more result; otherwise the decoder wants more input.
        if (in.pos == in.size && out.pos < out.size) return DecodeStatus::ok;
    }
}

// A patch reads its base about in order, and the decoder's own window already holds the
// result: pages of the base kept mapped would add the whole base to the process's memory by
// the end. They are the file's pages in the page cache, so they are dropped from this process
// now and then; a match that reaches one again faults it back in from the cache.
void FrameDecoder::release_base_pages() {
    if (base_ != nullptr) madvise(base_, base_size_, MADV_DONTNEED);
    released_at_ = produced_;
}

DecodeStatus FrameDecoder::finish() {
    if (status_ != DecodeStatus::ok) return status_;
    return frame_ended_ ? DecodeStatus::ok : fail(DecodeStatus::invalid_data);
}

} // namespace plat::compress
