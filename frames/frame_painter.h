// The paint pass of a frame without its window: which listed siblings keep their area, and
// the dispatch to the painter of the frame's style.
#pragma once

#include "frames/bitmap_styles.h"
#include "frames/frame_fields.h"
#include "frames/frame_paint.h"

#include <functional>
#include <optional>

// A sibling named in a frame's exclusion list, as the paint pass sees it.
struct ListedSibling {
    bool visible = false;
    // A style-11 frame that has not yet composed its picture: the frame under it paints
    // its area until it has.
    bool pendingOverlay = false;
    RECT area{}; // in the painting frame's client coordinates
};

using SiblingLookup = std::function<std::optional<ListedSibling>(UINT id)>;

// True for a frame of style 11 that still waits to compose from its host.
bool IsPendingOverlay(const FrameFields& frame);

// Removes from the clip region of `dc` the area of every listed sibling that exists, is
// visible and is not a pending overlay, in list order.
void ExcludeListedSiblings(HDC dc, const std::vector<UINT>& ids, const SiblingLookup& find);

// Calls the painter of the frame's style. Styles outside 1..15, and an empty client area,
// paint nothing (a style-10 frame keeps its flag; nothing is divided by a zero size).
void PaintFrameStyle(const FramePaint& paint, FrameFields& frame, const FrameHost& host);
