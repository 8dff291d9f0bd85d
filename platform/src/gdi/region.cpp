/*
 * Keeps a pixel set as a list of non-empty rectangles that never overlap, and does set arithmetic
 * on it. The intersections and subtraction build a fresh list and swap it in, dropping empty
 * pieces. Union and equality are both built on subtraction, so the cutting there is what keeps the
 * rectangles disjoint. Subtraction and union finish by merging neighbours, which limits how far
 * repeated cuts fragment the list.
 */
#include "gdi/region.h"

#include <algorithm>

namespace plat::gdi {

Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that miss each other give inverted edges, such as left 8 and right 5; these
    // become the all-zero rectangle.
    return r.empty() ? Rect{} : r;
}

Region::Region(const Rect& rect) {
    if (!rect.empty()) rects_.push_back(rect);
}

Rect Region::bounds() const {
    if (rects_.empty()) return {};
    Rect b = rects_.front();
    for (const Rect& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

// Right and bottom edges are exclusive: {0, 0, 10, 10} contains (9, 9) but not (10, 9).
bool Region::contains(int x, int y) const {
    return std::any_of(rects_.begin(), rects_.end(), [&](const Rect& r) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    });
}

int Region::complexity() const {
    if (rects_.empty()) return 1;
    return rects_.size() == 1 ? 2 : 3;
}

void Region::intersect(const Rect& rect) {
    std::vector<Rect> out;
    for (const Rect& r : rects_) {
        Rect c = gdi::intersect(r, rect);
        if (!c.empty()) out.push_back(c);
    }
    rects_ = std::move(out);
}

// Pairwise overlaps stay disjoint because both input lists are.
void Region::intersect(const Region& other) {
    std::vector<Rect> out;
    for (const Rect& a : rects_) {
        for (const Rect& b : other.rects_) {
            Rect c = gdi::intersect(a, b);
            if (!c.empty()) out.push_back(c);
        }
    }
    rects_ = std::move(out);
}

void Region::subtract(const Rect& cut) {
    if (cut.empty()) return;
    std::vector<Rect> out;
    for (const Rect& r : rects_) {
        const Rect c = gdi::intersect(r, cut);
        if (c.empty()) {
            out.push_back(r);
            continue;
        }
        // What is left of r: a band above, a band below, and the two sides between them.
        const Rect pieces[] = {{r.left, r.top, r.right, c.top},
                               {r.left, c.bottom, r.right, r.bottom},
                               {r.left, c.top, c.left, c.bottom},
                               {c.right, c.top, r.right, c.bottom}};
        // Cutting {2, 3, 5, 7} from {0, 0, 10, 10} leaves {0, 0, 10, 3}, {0, 7, 10, 10}, {0, 3, 2,
        // 7} and {5, 3, 10, 7}. A cut reaching an edge of r makes that side's piece empty.
        for (const Rect& p : pieces) {
            if (!p.empty()) out.push_back(p);
        }
    }
    rects_ = std::move(out);
    coalesce();
}

void Region::subtract(const Region& other) {
    for (const Rect& r : other.rects_)
        subtract(r);
}

void Region::unite(const Region& other) {
    // Only the part of `other` not already covered is appended, so no pixel is held twice.
    Region extra = other;
    extra.subtract(*this);
    rects_.insert(rects_.end(), extra.rects_.begin(), extra.rects_.end());
    coalesce();
}

void Region::coalesce() {
    auto joinable = [](const Rect& a, const Rect& b) {
        return (a.top == b.top && a.bottom == b.bottom &&
                (a.right == b.left || b.right == a.left)) ||
               (a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top));
    };
    // The scan restarts after every join, since the grown rectangle may now fit one that was
    // passed over earlier. Each join removes a rectangle, so the loop ends.
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < rects_.size() && !joined; ++i) {
            for (std::size_t j = i + 1; j < rects_.size(); ++j) {
                if (!joinable(rects_[i], rects_[j])) continue;
                Rect& a = rects_[i];
                const Rect& b = rects_[j];
                a = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom)};
                // j is greater than i, so erasing it leaves the merged rectangle in place.
                rects_.erase(rects_.begin() + std::ptrdiff_t(j));
                joined = true;
                break;
            }
        }
    }
}

void Region::offset(int dx, int dy) {
    for (Rect& r : rects_) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

bool Region::operator==(const Region& other) const {
    // Same pixels, whatever the split into rectangles.
    Region a = *this;
    // Equal means that neither region has a pixel left once the other is removed.
    a.subtract(other);
    Region b = other;
    b.subtract(*this);
    return a.empty() && b.empty();
}

} // namespace plat::gdi
