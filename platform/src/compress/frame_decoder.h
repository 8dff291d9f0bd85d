// One zstd frame decoded as a stream: a compressed copy of a file, or a patch against a base
// file's bytes (zstd's patch mode). The input comes in pieces of any size and the result goes
// out through a fixed buffer, so a frame of any length costs the decoder's window and no more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ZSTD_DCtx_s;

namespace plat::compress {

enum class DecodeStatus {
    ok,
    no_library,   // libzstd cannot be opened
    base_failed,  // the base file cannot be opened or mapped (base_error() tells why)
    invalid_data, // not the frame, a result too long, bytes after the frame, a frame cut short
    cancelled,    // the output refused a piece
};

class FrameDecoder {
public:
    // Takes one piece of the result; false stops the stream.
    using Output = bool (*)(void* context, const void* data, std::size_t size);

    FrameDecoder() = default;
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;
    ~FrameDecoder();

    // Sets up for a frame whose result has at most max_output bytes; an empty base_path means
    // a compressed copy, else a patch against that file (a Linux path), which stays mapped
    // read-only until the decoder goes.
    DecodeStatus open(const std::string& base_path, std::uint64_t max_output);
    // Decodes the next piece of the frame. A status other than ok stays.
    DecodeStatus write(const void* data, std::size_t size, Output output, void* context);
    // ok when the frame ended and all of its result went out.
    DecodeStatus finish();

    // The errno value behind base_failed.
    int base_error() const { return base_error_; }

private:
    DecodeStatus map_base(const std::string& path);
    DecodeStatus fail(DecodeStatus status);
    void release_base_pages();

    ZSTD_DCtx_s* context_ = nullptr;
    void* base_ = nullptr;
    std::size_t base_size_ = 0;
    int base_error_ = 0;
    std::vector<unsigned char> out_;
    std::uint64_t max_output_ = 0;
    std::uint64_t produced_ = 0;
    std::uint64_t released_at_ = 0; // produced_ when the base's pages were last dropped
    bool frame_ended_ = false;
    DecodeStatus status_ = DecodeStatus::no_library; // until open succeeds
};

} // namespace plat::compress
