// CStatic: a static text or picture control.
#pragma once

#include "framework/wnd.h"

// Sets and reads a static control's bitmap by messages, keeping no copy of the handle.
class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)

public:
    // Returns the bitmap set before, or null.
    HBITMAP SetBitmap(HBITMAP bitmap) {
        return reinterpret_cast<HBITMAP>(
            SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    HBITMAP GetBitmap() const {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP));
    }
};
