// CPaintDC: the device context of one WM_PAINT, from BeginPaint to EndPaint.
#pragma once

#include "framework/dc.h"
#include "framework/wnd.h"

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps; // what BeginPaint answered: the area to paint, whether it was erased

protected:
    HWND m_hWnd;
};
