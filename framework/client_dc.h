// CClientDC: a device context over a window's whole client area, from GetDC to ReleaseDC.
#pragma once

#include "framework/dc.h"
#include "framework/wnd.h"

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};
