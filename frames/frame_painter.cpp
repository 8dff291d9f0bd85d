#include "frames/frame_painter.h"

#include "frames/etched_styles.h"
#include "frames/flat_styles.h"

bool IsPendingOverlay(const FrameFields& frame) {
    return frame.m_nStyle == kFrameOverlay && frame.m_bCaptureHost == 1;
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
    if (paint.width <= 0 || paint.height <= 0) return;
    switch (frame.m_nStyle) {
    case kFrameEtchedPanel:
        PaintStyle1(paint, frame);
        break;
    case kFrameGroupBox:
        PaintStyle2(paint, frame);
        break;
    case kFrameTiledPicture:
        PaintStyle3(paint, frame);
        break;
    case kFrameTitledPanel:
        PaintStyle4(paint, frame);
        break;
    case kFrameShadowedCaption:
        PaintStyle5(paint, frame);
        break;
    case kFrameGreyRamp:
        PaintStyle6(paint, frame);
        break;
    case kFrameBlackCaption:
        PaintStyle7(paint, frame);
        break;
    case kFrameFilledArea:
        PaintStyle8(paint, frame);
        break;
    case kFrameFramedArea:
        PaintStyle9(paint, frame);
        break;
    case kFrameGradientBar:
        PaintStyle10(paint, frame);
        break;
    case kFrameOverlay:
        PaintStyle11(paint, frame, host);
        break;
    case kFrameLightEtchedPanel:
        PaintStyle12(paint, frame);
        break;
    case kFrameGradientPanel:
        PaintStyle13(paint, frame);
        break;
    case kFrameOutlinedCaption:
        PaintStyle14(paint, frame);
        break;
    case kFrameBanner:
        PaintStyle15(paint, frame);
        break;
    default:
        break;
    }
}
