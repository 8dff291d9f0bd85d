// What one paint of a frame works with: the paint device context and the client size, with
// the caption read from the window at this paint.
#pragma once

#include "win32/gdi.h"

struct FramePaint {
    HDC dc = nullptr;         // the paint device context, clipped by the paint pass
    int width = 0;            // client width
    int height = 0;           // client height
    const char* caption = ""; // the window text
};
