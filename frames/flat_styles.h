// Frame styles drawn with filled and framed rectangles, a tiled picture, bare captions and a
// grey ramp.
//   2  group box: light frame through the caption's middle, caption on a gap in the frame
//   3  m_dib tiled over the area with a caption at the left or right end
//   4  flat panel with a framed title bar and corner pixels
//   5  red caption with a grey shadow over the parent's background
//   6  horizontal ramp from black to light grey
//   7  black caption over the parent's background
//   8  area filled with m_clrFill
//   9  as 8 with a grey frame and optional corner colour
#pragma once

#include "frames/frame_fields.h"
#include "frames/frame_paint.h"

void PaintStyle2(const FramePaint& paint, const FrameFields& frame);
void PaintStyle3(const FramePaint& paint, const FrameFields& frame);
void PaintStyle4(const FramePaint& paint, const FrameFields& frame);
void PaintStyle5(const FramePaint& paint, const FrameFields& frame);
void PaintStyle6(const FramePaint& paint, const FrameFields& frame);
void PaintStyle7(const FramePaint& paint, const FrameFields& frame);
void PaintStyle8(const FramePaint& paint, const FrameFields& frame);
void PaintStyle9(const FramePaint& paint, const FrameFields& frame);
