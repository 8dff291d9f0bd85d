// Frame styles that work with whole pictures.
//  15  a banner fitted to the control's width: the picture's left and right parts at natural
//      size, the gap between them filled by stretching one picture column
//  10  a vertical blue gradient bar, built once and then repainted from its cached bitmap
//  11  a picture with magenta as the transparent colour, laid over the part of a style-10
//      host's cached gradient that lies under it, or drawn alone when there is no host
#pragma once

#include "frames/frame_fields.h"
#include "frames/frame_paint.h"

// The style-10 frame under an overlay, with where the overlay lies on it.
struct FrameHost {
    const FrameFields* fields = nullptr; // null: no usable host
    POINT offset{};                      // the overlay's top-left minus the host's, on screen
};

void PaintStyle10(const FramePaint& paint, FrameFields& frame);
void PaintStyle11(const FramePaint& paint, FrameFields& frame, const FrameHost& host);
void PaintStyle15(const FramePaint& paint, const FrameFields& frame);
