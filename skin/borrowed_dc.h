// A framework device context over a handle that someone else owns, for the calls that take
// a CDC (pictures, pixel buffers) from painters that work on plain handles. Unlike
// CDC::FromHandle it leaves nothing behind in the thread's temporary map.
#pragma once

#include "framework/dc.h"

class CBorrowedDC : public CDC {
public:
    explicit CBorrowedDC(HDC dc) { Attach(dc); }
    ~CBorrowedDC() override { Detach(); }
};
