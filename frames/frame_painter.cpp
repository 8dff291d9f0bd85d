/*
 * Carries out the two window-independent steps of a frame paint. The caller first clips out the
 * listed siblings, then dispatches on the style number; the order matters because the clip region
 * only limits drawing that follows it. Facts about siblings come through a lookup callback, so
 * this code handles no window itself.
 */
#include "frames/frame_painter.h"

#include "frames/etched_styles.h"
#include "frames/flat_styles.h"

// Compares with exactly 1, so any other flag value counts as already composed and the sibling's
// area is then excluded.
bool IsPendingOverlay(const FrameFields& frame) {
    return frame.m_nStyle == 11 && frame.m_bCaptureHost == 1;
}

void ExcludeListedSiblings(HDC dc, const std::vector<UINT>& ids, const SiblingLookup& find) {
    for (UINT id : ids) {
        const std::optional<ListedSibling> sibling = find(id);
        // An id without a window is skipped, so a stale entry in the list does no harm.
        if (!sibling || !sibling->visible || sibling->pendingOverlay) continue;
        const RECT& r = sibling->area;
        // The area must be in the device context's logical coordinates; its right and bottom edges
        // stay paintable.
        ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
}

void PaintFrameStyle(const FramePaint& paint, FrameFields& frame, const FrameHost& host) {
    // Must precede the dispatch, because the painters size their surfaces and divide by these
    // values.
    if (paint.width <= 0 || paint.height <= 0) return;
    switch (frame.m_nStyle) {
    case 1:
        PaintStyle1(paint, frame);
        break;
    case 2:
        PaintStyle2(paint, frame);
        break;
    case 3:
        PaintStyle3(paint, frame);
        break;
    case 4:
        PaintStyle4(paint, frame);
        break;
    case 5:
        PaintStyle5(paint, frame);
        break;
    case 6:
        PaintStyle6(paint, frame);
        break;
    case 7:
        PaintStyle7(paint, frame);
        break;
    case 8:
        PaintStyle8(paint, frame);
        break;
    case 9:
        PaintStyle9(paint, frame);
        break;
    case 10:
        PaintStyle10(paint, frame);
        break;
    case 11:
        PaintStyle11(paint, frame, host);
        break;
    case 12:
        PaintStyle12(paint, frame);
        break;
    case 13:
        PaintStyle13(paint, frame);
        break;
    case 14:
        PaintStyle14(paint, frame);
        break;
    case 15:
        PaintStyle15(paint, frame);
        break;
    default:
        break;
    }
}
