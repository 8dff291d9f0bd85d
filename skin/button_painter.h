// The skin's push button as drawing functions: a graphite face with a vertical gradient, a
// two-pixel bevel and softened corners, and a light caption with a dark outline.
#pragma once

#include "win32/gdi.h"

// The looks of a button. Focused is drawn like normal; any other value draws disabled.
constexpr int kButtonNormal = 1;
constexpr int kButtonFocused = 2;
constexpr int kButtonDisabled = 3;
constexpr int kButtonPressed = 4;

// The look for an owner-drawn item state: disabled wins over pressed, pressed over focused.
int ButtonLookFromState(UINT itemState);

// Paints the face over `rect`. The four corner pixels take the colour that `dc` shows at
// the rectangle's top-left corner, so they blend with what lies under the button. Faces
// smaller than 4 x 5 pixels have no room for the bevel and are not drawn.
void PaintButtonFace(HDC dc, const RECT& rect, int look);

// Draws the caption centred in `rect` with `font`: six outline passes, then the face colour.
void PaintButtonLabel(HDC dc, const RECT& rect, const char* caption, int look, HFONT font);

// The whole button, composed off-screen over a copy of what `target` shows under `rect` and
// copied back with magenta (255, 0, 255) left out.
void PaintColorButton(HDC target, const RECT& rect, const char* caption, int look, HFONT font);
