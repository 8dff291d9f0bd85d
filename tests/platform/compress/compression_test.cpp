// zstd frames decoded through the layer: compressed copies and patches against a base file,
// fed in pieces of every size, and the frames that must fail (cut, too long, trailing bytes,
// a patch applied to the wrong base, a result the caller refuses).
#include "win32/compression.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Lines of hex digits, as a signature database has them; seed makes them differ.
std::string Lines(std::size_t count, std::uint64_t seed) {
    std::string text;
    // The xorshift steps below would stay at zero for good if they started there; the added 1
    // gives a non-zero start for seeds as small as these.
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (std::size_t i = 0; i < count; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        // A line takes 16 digits, the newline and the terminator, 18 bytes. Without the terminator
        // it adds 17 to the text, so 40000 lines make 680000 bytes.
        char line[20];
        std::snprintf(line, sizeof line, "%016llx\n", static_cast<unsigned long long>(x));
        text += line;
    }
    return text;
}

// A frame of content with its checksum, as the vendor's tool writes it; a patch when base is
// given (long window, as zstd --patch-from).
std::string Frame(const std::string& content, const std::string* base = nullptr) {
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, 3);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
    if (base != nullptr) {
        const std::size_t largest = std::max(base->size(), content.size());
        // Finds the smallest power of two that holds the larger of base and content; one more bit
        // then covers both laid end to end, so a match near the content's end can still reach the
        // base's start. For a base of 680000 bytes and a content of 682210 the loop stops at 20
        // (1048576), and the window log becomes 21 (2097152), above their sum of 1362210.
        int log = 10;
        while ((std::size_t{1} << log) < largest && log < 31)
            ++log;
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, log + 1);
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_enableLongDistanceMatching, 1);
        // The prefix is referenced, not copied, and serves the next frame only, so base must stay
        // unchanged until the compression below is done.
        ZSTD_CCtx_refPrefix(cctx, base->data(), base->size());
    }
    // compressBound gives the worst-case size, so one call has room to write the whole frame; the
    // string is then cut to the bytes really written.
    std::string frame(ZSTD_compressBound(content.size()), '\0');
    const std::size_t size =
        ZSTD_compress2(cctx, frame.data(), frame.size(), content.data(), content.size());
    ZSTD_freeCCtx(cctx);
    EXPECT_FALSE(ZSTD_isError(size));
    frame.resize(size);
    return frame;
}

// The outcome of one Decode. On failure, error holds the code of the step that failed, and result
// keeps whatever output was delivered before it.
struct Decoded {
    bool finished = false;
    DWORD error = ERROR_SUCCESS;
    std::string result;
};

// Output callback: context is the string that collects the result. Returning TRUE lets the stream
// go on; a FALSE return is what the refusal test uses to stop it.
BOOL Append(LPVOID context, LPCVOID data, DWORD size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
    return TRUE;
}

// Creates a stream, feeds the frame in pieces of at most piece bytes and finishes it, stopping at
// the first step that fails. A null base means a plain compressed copy. The stream is closed on
// each path that created it, and piece must not be zero or the loop would never advance.
Decoded Decode(const std::string& frame, const char* base, DWORD maxOutput,
               std::size_t piece = 65536) {
    Decoded decoded;
    DECOMPRESS_STREAM_HANDLE stream = nullptr;
    if (!CreateDecompressStreamA(base, maxOutput, &stream)) {
        decoded.error = GetLastError();
        return decoded;
    }
    for (std::size_t at = 0; at < frame.size(); at += piece) {
        const std::size_t size = std::min(piece, frame.size() - at);
        if (!DecompressStreamWrite(stream, frame.data() + at, static_cast<DWORD>(size), Append,
                                   &decoded.result)) {
            // The error is read before the stream is closed, because a later call may replace the
            // thread's last error.
            decoded.error = GetLastError();
            CloseDecompressStream(stream);
            return decoded;
        }
    }
    // Only the finish can tell that the input ended too early: a write cannot know whether more
    // pieces will follow.
    decoded.finished = FinishDecompressStream(stream);
    if (!decoded.finished) decoded.error = GetLastError();
    CloseDecompressStream(stream);
    return decoded;
}

TEST(DecompressStream, CompressedCopiesAndPatchesComeOutWholeInPiecesOfAnySize) {
    tlg::test::TempDir dir;
    const std::string base = Lines(40000, 1);
    std::string target = base;
    // The insertion falls inside a line and shifts all that follows, then twenty lines' worth of
    // bytes (17 * 20) are removed and new lines appended. The patch must therefore find its
    // matches at changed offsets, not just at equal positions.
    target.insert(target.size() / 3, Lines(50, 2));
    target.erase(target.size() / 2, 17 * 20);
    target += Lines(100, 3);
    const std::string basePath = dir.WriteFile("base.db", base);
    const std::string patch = Frame(target, &base);
    const std::string copy = Frame(target);
    // Random hex digits carry four bits in each byte, so a copy cannot shrink much below half; a
    // patch under a tenth of that must really draw on the base.
    ASSERT_LT(patch.size() * 10, copy.size()); // a patch, not a second copy

    // The pieces run from single bytes, which split each header and block, to 1 MiB, which takes
    // either frame in one write.
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{1} << 20}) {
        SCOPED_TRACE(piece);
        const Decoded patched = Decode(patch, basePath.c_str(), target.size(), piece);
        EXPECT_TRUE(patched.finished) << patched.error;
        // Comparing inside EXPECT_TRUE keeps a failure from printing strings of hundreds of
        // kilobytes.
        EXPECT_TRUE(patched.result == target);
        const Decoded copied = Decode(copy, nullptr, target.size(), piece);
        EXPECT_TRUE(copied.finished) << copied.error;
        EXPECT_TRUE(copied.result == target);
    }
    // Even empty content yields a frame with a header and checksum, so the stream has input to
    // read although the output limit is zero.
    const Decoded empty = Decode(Frame(""), nullptr, 0);
    EXPECT_TRUE(empty.finished);
    EXPECT_TRUE(empty.result.empty());
}

TEST(DecompressStream, FramesThatAreNotTheFileFail) {
    tlg::test::TempDir dir;
    const std::string base = Lines(20000, 4);
    const std::string target = base + Lines(500, 5);
    const std::string basePath = dir.WriteFile("base.db", base);
    // The other base has the same length and differs only in content, so its size cannot give it
    // away.
    const std::string otherPath = dir.WriteFile("other.db", Lines(20000, 6));
    const std::string patch = Frame(target, &base);
    const std::string copy = Frame(target);
    std::string flipped = patch;
    flipped[flipped.size() / 2] ^= 0x20;
    const DWORD size = static_cast<DWORD>(target.size());
    const std::string missing = dir / "missing.db";

    // One frame that must fail, with the output limit it is given and the error expected. The two
    // frames get a limit of twice the size, so the second frame is what fails and not the length,
    // while the limit of size - 1 is a single byte too small for a sound copy. The missing base
    // already fails when the stream is created, before any input is fed.
    struct Case {
        const char* what;
        std::string frame;
        const char* base;
        DWORD maxOutput;
        DWORD error;
    } cases[] = {
        {"patch applied to another base", patch, otherPath.c_str(), size, ERROR_INVALID_DATA},
        {"patch with a flipped bit", flipped, basePath.c_str(), size, ERROR_INVALID_DATA},
        {"patch cut short", patch.substr(0, patch.size() - 3), basePath.c_str(), size,
         ERROR_INVALID_DATA},
        {"copy cut short", copy.substr(0, copy.size() / 2), nullptr, size, ERROR_INVALID_DATA},
        {"bytes after the frame", copy + "x", nullptr, size, ERROR_INVALID_DATA},
        {"two frames", copy + copy, nullptr, 2 * size, ERROR_INVALID_DATA},
        {"result longer than allowed", copy, nullptr, size - 1, ERROR_INVALID_DATA},
        {"not a frame at all", target.substr(0, 1000), nullptr, size, ERROR_INVALID_DATA},
        {"base missing", patch, missing.c_str(), size, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded decoded = Decode(c.frame, c.base, c.maxOutput);
        EXPECT_FALSE(decoded.finished);
        EXPECT_EQ(decoded.error, c.error);
        // Holds for failures too: the callback may have received part of the result, but never
        // more than the limit.
        EXPECT_LE(decoded.result.size(), c.maxOutput);
    }
}

TEST(DecompressStream, RefusedOutputStopsTheStreamForGood) {
    const std::string target = Lines(30000, 7);
    const std::string copy = Frame(target);
    DECOMPRESS_STREAM_HANDLE stream = nullptr;
    ASSERT_TRUE(CreateDecompressStreamA(nullptr, static_cast<DWORD>(target.size()), &stream));
    // Captures nothing, so it converts to the plain callback pointer; it ignores its context,
    // which is why null can be passed.
    const auto refuse = [](LPVOID, LPCVOID, DWORD) -> BOOL { return FALSE; };
    EXPECT_FALSE(DecompressStreamWrite(stream, copy.data(), static_cast<DWORD>(copy.size()), refuse,
                                       nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CANCELLED);
    // The refusal sticks: finishing reports the same error again, and the stream still has to be
    // closed.
    EXPECT_FALSE(FinishDecompressStream(stream));
    EXPECT_EQ(GetLastError(), ERROR_CANCELLED);
    EXPECT_TRUE(CloseDecompressStream(stream));
}

// A base past libzstd's default window (128 MiB): the patch's matches reach back to its start,
// long after the decoder dropped the base's pages from the process.
TEST(DecompressStream, PatchAgainstABaseLargerThanTheDefaultWindow) {
    tlg::test::TempDir dir;
    const std::string head = Lines(1000, 8);
    std::string base = head + std::string((std::size_t{136} << 20) - head.size(), 'x');
    // Dropping the first MiB removes the 17000 bytes of head and leaves only 'x'. When the decoder
    // reaches the head at the end of the target, its source lies about 271 MiB back: 136 of base
    // and 135 of output. Frame picks a window log of 29 here, 512 MiB, which covers that.
    const std::string target = base.substr(1 << 20) + head; // the head moved to the end
    const std::string basePath = dir.WriteFile("large.db", base);
    const std::string patch = Frame(target, &base);
    // Cleared only now, since Frame referenced these bytes while compressing; decoding reads the
    // base from its file.
    base.clear();
    const Decoded patched = Decode(patch, basePath.c_str(), static_cast<DWORD>(target.size()));
    EXPECT_TRUE(patched.finished) << patched.error;
    EXPECT_TRUE(patched.result == target);
}

} // namespace
