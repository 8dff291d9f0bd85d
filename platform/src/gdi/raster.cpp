#include "gdi/raster.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace plat::gdi {

namespace {

// The parts of `rect` that may be drawn: inside the clip region and the surface.
template <class Fn>
void for_each_part(const Surface& dst, const Region& clip, const Rect& rect, Fn&& fn) {
    const Rect bounded = intersect(rect, dst.bounds());
    if (bounded.empty()) return;
    for (const Rect& c : clip.rects()) {
        const Rect part = intersect(bounded, c);
        if (!part.empty()) fn(part);
    }
}

} // namespace

void fill(const Surface& dst, const Region& clip, const Rect& rect, Pixel color) {
    for_each_part(dst, clip, rect, [&](const Rect& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            Pixel* row = dst.row(y);
            std::fill(row + part.left, row + part.right, color);
        }
    });
}

void copy(const Surface& dst, const Region& clip, const Rect& rect, const Surface& src, int src_x,
          int src_y) {
    const int dx = src_x - rect.left;
    const int dy = src_y - rect.top;
    // Only where the source exists.
    const Rect readable = intersect(rect, src.bounds().moved(-dx, -dy));
    const bool same = dst.pixels == src.pixels && dst.stride == src.stride;
    for_each_part(dst, clip, readable, [&](const Rect& part) {
        const std::size_t bytes = std::size_t(part.width()) * sizeof(Pixel);
        // Whole rows of two surfaces laid out alike are one block of memory: one move (which
        // also takes care of an overlap within one surface).
        if (dx == 0 && part.left == 0 && part.width() == dst.stride && dst.stride == src.stride) {
            std::memmove(dst.row(part.top), src.row(part.top + dy), bytes * part.height());
            return;
        }
        // Copying downwards within one surface must start at the bottom row so no source
        // row is overwritten before it is read.
        if (same && dy < 0) {
            for (int y = part.bottom - 1; y >= part.top; --y)
                std::memmove(dst.row(y) + part.left, src.row(y + dy) + part.left + dx, bytes);
        } else {
            for (int y = part.top; y < part.bottom; ++y)
                std::memmove(dst.row(y) + part.left, src.row(y + dy) + part.left + dx, bytes);
        }
    });
}

namespace {

// One to one, leaving out one colour, between two different surfaces.
void copy_transparent(const Surface& dst, const Region& clip, const Rect& rect, const Surface& src,
                      int src_x, int src_y, Pixel transparent) {
    const int dx = src_x - rect.left;
    const int dy = src_y - rect.top;
    const Rect readable = intersect(rect, src.bounds().moved(-dx, -dy));
    for_each_part(dst, clip, readable, [&](const Rect& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            const Pixel* in = src.row(y + dy) + dx;
            Pixel* out = dst.row(y);
            for (int x = part.left; x < part.right; ++x) {
                const Pixel p = in[x] & 0x00FFFFFF;
                out[x] = p == transparent ? out[x] : p;
            }
        }
    });
}

} // namespace

void stretch(const Surface& dst, const Region& clip, const Rect& dst_rect, const Surface& src,
             const Rect& src_rect, std::optional<Pixel> transparent) {
    if (dst_rect.empty() || src_rect.empty()) return;
    const bool same_size =
        dst_rect.width() == src_rect.width() && dst_rect.height() == src_rect.height();
    if (same_size && !transparent) {
        copy(dst, clip, dst_rect, src, src_rect.left, src_rect.top);
        return;
    }
    if (same_size && dst.pixels != src.pixels) {
        copy_transparent(dst, clip, dst_rect, src, src_rect.left, src_rect.top, *transparent);
        return;
    }
    // Source column and row of every destination column and row of the rectangle.
    auto map = [](int dst_len, int src_start, int src_len) {
        std::vector<int> m(static_cast<std::size_t>(dst_len));
        for (int i = 0; i < dst_len; ++i)
            m[std::size_t(i)] = src_start + int(std::int64_t(i) * src_len / dst_len);
        return m;
    };
    const std::vector<int> cols = map(dst_rect.width(), src_rect.left, src_rect.width());
    const std::vector<int> rows = map(dst_rect.height(), src_rect.top, src_rect.height());
    // The source may be the destination itself: read what it held before the call.
    std::vector<Pixel> snapshot;
    Surface from = src;
    if (dst.pixels == src.pixels) {
        snapshot.resize(std::size_t(src.width) * std::size_t(src.height));
        for (int y = 0; y < src.height; ++y)
            std::memcpy(&snapshot[std::size_t(y) * std::size_t(src.width)], src.row(y),
                        std::size_t(src.width) * sizeof(Pixel));
        from = {snapshot.data(), src.width, src.height, src.width};
    }
    for_each_part(dst, clip, dst_rect, [&](const Rect& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            const int sy = rows[std::size_t(y - dst_rect.top)];
            if (sy < 0 || sy >= from.height) continue;
            const Pixel* in = from.row(sy);
            Pixel* out = dst.row(y);
            for (int x = part.left; x < part.right; ++x) {
                const int sx = cols[std::size_t(x - dst_rect.left)];
                if (sx < 0 || sx >= from.width) continue;
                const Pixel p = in[sx] & 0x00FFFFFF;
                if (transparent && p == *transparent) continue;
                out[x] = p;
            }
        }
    });
}

} // namespace plat::gdi
