// The text renderer's view of a device context: the selected font realised, the colours and
// background mode, and where the context may draw.
#pragma once

#include "gdi/device_context.h"
#include "gdi/text/font.h"
#include "gdi/text/font_request.h"

#include <memory>
#include <string_view>

namespace plat::gdi::text {

FontRequest request_from(const LOGFONTA& logical);

// The font selected into `dc`; null when no installed face can be opened.
std::shared_ptr<const Font> selected_font(const DeviceContext& dc);

// One line of text with its cell's top-left corner at logical (x, y), in the text colour.
// `clip`, in logical coordinates, limits the drawing further when given. The cell is filled
// with the background colour first in OPAQUE mode when `fill_cell` is set. False when no font
// can be opened.
bool text_out(DeviceContext& dc, int x, int y, std::string_view cp1250, const Rect* clip,
              bool fill_cell);

} // namespace plat::gdi::text
