// Frame styles drawn pixel by pixel like a web page panel: a two-pixel etched border with
// softened corners, vertical colour gradients and outlined captions.
//   1  etched panel on m_clrFill, title band and separator always, caption top left
//  12  as 1 on m_clrFillLight; band, separator and caption only with a caption; corners
//  13  etched panel with a grey-blue gradient interior and three texts; corners
//  14  a centred outlined caption over the parent's background
#pragma once

#include "frames/frame_fields.h"
#include "frames/frame_paint.h"

void PaintStyle1(const FramePaint& paint, const FrameFields& frame);
void PaintStyle12(const FramePaint& paint, const FrameFields& frame);
void PaintStyle13(const FramePaint& paint, const FrameFields& frame);
void PaintStyle14(const FramePaint& paint, const FrameFields& frame);
