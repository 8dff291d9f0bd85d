// A set of pixels as a list of disjoint rectangles: clip regions, visible areas, HRGN objects.
#pragma once

#include "gdi/surface.h"

#include <vector>

namespace plat::gdi {

Rect intersect(const Rect& a, const Rect& b);

class Region {
public:
    Region() = default;
    explicit Region(const Rect& rect);

    bool empty() const { return rects_.empty(); }
    const std::vector<Rect>& rects() const { return rects_; }
    Rect bounds() const;
    bool contains(int x, int y) const;
    // 0 pixels, one rectangle or more: the NULLREGION/SIMPLEREGION/COMPLEXREGION answer.
    int complexity() const;

    void intersect(const Rect& rect);
    void intersect(const Region& other);
    void subtract(const Rect& rect);
    void subtract(const Region& other);
    void unite(const Region& other);
    void offset(int dx, int dy);

    bool operator==(const Region& other) const;

private:
    // Joins neighbours that together make one rectangle, so a region that is a rectangle
    // is held as one.
    void coalesce();

    std::vector<Rect> rects_; // disjoint, none empty
};

} // namespace plat::gdi
