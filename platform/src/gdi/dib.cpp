/*
 * Checks DIB headers and converts rows between their packed form and 0x00RRGGBB pixels. A header
 * becomes a DibLayout first, with its colour table where it has one, and both row converters rely
 * on that layout without checking it again. read_packed_dib does the same for a whole block of
 * bytes and also finds where the rows begin. Rows of 24 bits take the widest vector path that the
 * processor offers, and all the paths give the same pixels.
 */
#include "gdi/dib.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <limits>

namespace plat::gdi {

namespace {
// Also keeps column arithmetic well inside int: the last byte of a 24-bit row is at most 32767 * 3
// + 2 = 98303.
constexpr int kMaxDimension = 1 << 15;
}

std::size_t dib_stride(int width, int bit_count) {
    // Three pixels of 24 bits are 72 bits: (72 + 31) / 32 = 3 words, so 12 bytes, of which the
    // last 3 are padding.
    return ((std::size_t(width) * std::size_t(bit_count) + 31) / 32) * 4;
}

int color_table_entries(const BITMAPINFOHEADER& h) {
    if (h.biBitCount > 8) return 0;
    const int full = 1 << h.biBitCount;
    // A count larger than the bits can index is cut down: at 4 bits, 10 stays 10, but 300 gives
    // 16. Indices in the rows may therefore still lie beyond a short table.
    if (h.biClrUsed == 0 || h.biClrUsed > DWORD(full)) return full;
    return int(h.biClrUsed);
}

std::optional<DibLayout> layout_of_header(const BITMAPINFOHEADER& h) {
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB) return std::nullopt;
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    // The lower bound on the height matters for the negation below, which would overflow for the
    // smallest int.
    if (h.biWidth <= 0 || h.biWidth > kMaxDimension || h.biHeight == 0 ||
        h.biHeight < -kMaxDimension || h.biHeight > kMaxDimension)
        return std::nullopt;
    DibLayout d;
    d.width = h.biWidth;
    d.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    d.bottom_up = h.biHeight > 0;
    d.bit_count = bits;
    d.stride = dib_stride(d.width, bits);
    return d;
}

std::optional<DibLayout> read_layout(const BITMAPINFO* info, std::size_t table_bytes_available) {
    if (!info) return std::nullopt;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    auto d = layout_of_header(h);
    if (!d) return std::nullopt;
    const int entries = color_table_entries(h);
    // Checked before the first entry is read, so a table that is cut short fails as a whole.
    if (std::size_t(entries) * sizeof(RGBQUAD) > table_bytes_available) return std::nullopt;
    // The table follows the header, whose size the header gives.
    const auto* table = reinterpret_cast<const std::uint8_t*>(info) + h.biSize;
    for (int i = 0; i < entries; ++i) {
        RGBQUAD q;
        std::memcpy(&q, table + std::size_t(i) * sizeof q, sizeof q);
        d->colors.push_back(Pixel(q.rgbRed) << 16 | Pixel(q.rgbGreen) << 8 | q.rgbBlue);
    }
    return d;
}

namespace {

// Three bytes a pixel (blue, green, red) to 0x00RRGGBB words: the hot path of every CDib24
// picture on its way to a surface.
void expand_bgr_plain(const std::uint8_t* s, int count, Pixel* out) {
    for (int i = 0; i < count; ++i, s += 3)
        out[i] = Pixel(s[2]) << 16 | Pixel(s[1]) << 8 | s[0];
}

#if defined(__x86_64__)
// Four pixels a shuffle. Each step loads 16 bytes and uses 12, so it stops while at least
// 16 bytes of the row remain; the rest goes the plain way.
__attribute__((target("ssse3"))) void expand_bgr_ssse3(const std::uint8_t* s, int count,
                                                       Pixel* out) {
    // An index of -1 writes a zero byte, which becomes the empty top byte of the pixel; blue lands
    // lowest because x86 words are little-endian.
    const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int i = 0;
    // For 6 pixels (18 bytes) the first step needs 16 bytes and runs; the next would need 28, so
    // the last 2 pixels go the plain way.
    for (; 3 * (i + 4) + 4 <= 3 * count; i += 4, s += 12) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi8(bytes, order));
    }
    expand_bgr_plain(s, count - i, out + i);
}

// Eight pixels a step: the same shuffle in both halves of a 32-byte register, the upper half
// loaded 12 bytes on. A step reads 28 bytes and uses 24; the rest goes four at a time.
__attribute__((target("avx2"))) void expand_bgr_avx2(const std::uint8_t* s, int count, Pixel* out) {
    const __m256i order = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, //
                                           0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int i = 0;
    for (; 3 * i + 28 <= 3 * count; i += 8, s += 24) {
        // The 32-byte shuffle cannot move bytes between its halves, so the upper half must already
        // begin with pixel 4, at byte 12.
        const __m256i bytes = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 12)), 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_shuffle_epi8(bytes, order));
    }
    // Needs no check of its own, as processors with AVX2 also have SSSE3. Of 16 pixels, one step
    // here takes 8, the next function shuffles 4 and the last 4 go singly.
    expand_bgr_ssse3(s, count - i, out + i);
}
#endif

void expand_bgr(const std::uint8_t* s, int count, Pixel* out) {
#if defined(__x86_64__)
    // Static, so the processor is asked once and not for every row.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return expand_bgr_avx2(s, count, out);
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) return expand_bgr_ssse3(s, count, out);
#endif
    expand_bgr_plain(s, count, out);
}

} // namespace

// The caller keeps first + count within the layout's width; nothing here checks it.
void unpack_row(const DibLayout& d, const std::uint8_t* row, int first, int count, Pixel* out) {
    switch (d.bit_count) {
    case 32:
        for (int i = 0; i < count; ++i) {
            Pixel p;
            // Copied bytewise, since the row need not be aligned for a Pixel.
            std::memcpy(&p, row + std::size_t(first + i) * 4, 4);
            out[i] = p & 0x00FFFFFF;
        }
        return;
    case 24:
        expand_bgr(row + std::size_t(first) * 3, count, out);
        return;
    default: {
        // 1, 4 or 8 bits: indices into the colour table, high bits first.
        const int bits = d.bit_count;
        const int per_byte = 8 / bits;
        const unsigned mask = (1u << bits) - 1;
        for (int i = 0; i < count; ++i) {
            const int x = first + i;
            const std::uint8_t byte = row[x / per_byte];
            // At 4 bits, column 4 is in byte 2 with a shift of 8 - 4 * 1 = 4 (the high half), and
            // column 5 in the same byte with a shift of 0.
            const unsigned index = (byte >> (8 - bits * (x % per_byte + 1))) & mask;
            // An index past a short colour table gives black instead of reading beyond it.
            out[i] = index < d.colors.size() ? d.colors[index] : 0;
        }
        return;
    }
    }
}

namespace {

// Compares squared distances in red, green and blue. On a tie the lower index wins, and an empty
// table gives 0.
unsigned nearest_index(const std::vector<Pixel>& colors, Pixel p) {
    unsigned best = 0;
    long best_distance = std::numeric_limits<long>::max();
    for (unsigned i = 0; i < colors.size(); ++i) {
        const long dr = long((p >> 16) & 0xFF) - long((colors[i] >> 16) & 0xFF);
        const long dg = long((p >> 8) & 0xFF) - long((colors[i] >> 8) & 0xFF);
        const long db = long(p & 0xFF) - long(colors[i] & 0xFF);
        const long distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
            if (distance == 0) break;
        }
    }
    return best;
}

} // namespace

void pack_row(const DibLayout& d, const Pixel* in, std::uint8_t* row) {
    // Clears the padding at the end of the row, and gives the indexed case below zero bits to OR
    // into. The row must have room for the full stride.
    std::memset(row, 0, d.stride);
    switch (d.bit_count) {
    case 32:
        for (int x = 0; x < d.width; ++x) {
            const Pixel p = in[x] & 0x00FFFFFF;
            std::memcpy(row + std::size_t(x) * 4, &p, 4);
        }
        return;
    case 24:
        for (int x = 0; x < d.width; ++x) {
            row[x * 3] = std::uint8_t(in[x]);
            row[x * 3 + 1] = std::uint8_t(in[x] >> 8);
            row[x * 3 + 2] = std::uint8_t(in[x] >> 16);
        }
        return;
    default: {
        const int bits = d.bit_count;
        const int per_byte = 8 / bits;
        for (int x = 0; x < d.width; ++x) {
            const unsigned index = nearest_index(d.colors, in[x] & 0x00FFFFFF);
            // Neighbouring pixels share a byte, so the index is merged in. It fits its bits
            // because read_layout never takes more colours than they can index.
            row[x / per_byte] |= std::uint8_t(index << (8 - bits * (x % per_byte + 1)));
        }
        return;
    }
    }
}

// The result owns its layout, but its bits point into data, which must outlive it.
std::optional<PackedDib> read_packed_dib(std::span<const std::uint8_t> data) {
    if (data.size() < sizeof(BITMAPINFOHEADER)) return std::nullopt;
    BITMAPINFOHEADER h;
    std::memcpy(&h, data.data(), sizeof h);
    if (h.biSize < sizeof h || h.biSize > data.size()) return std::nullopt;
    // Header and colour table are read from a copy: resource data need not be aligned.
    const std::size_t head = std::min(data.size(), std::size_t(h.biSize) + 256 * sizeof(RGBQUAD));
    std::vector<std::uint32_t> aligned((head + 3) / 4);
    std::memcpy(aligned.data(), data.data(), head);
    auto layout = read_layout(reinterpret_cast<const BITMAPINFO*>(aligned.data()), head - h.biSize);
    if (!layout) return std::nullopt;
    const std::size_t offset = h.biSize + layout->colors.size() * sizeof(RGBQUAD);
    // The subtraction cannot wrap, as read_layout kept the table within head. A 2 x 2 image of 8
    // bits with 2 colours has offset 40 + 8 = 48 and two rows of 4 bytes, so it needs 56 bytes.
    if (data.size() - offset < layout->image_size()) return std::nullopt;
    return PackedDib{std::move(*layout), data.data() + offset};
}

} // namespace plat::gdi
