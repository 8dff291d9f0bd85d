#include "framework/client_dc.h"

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC() {
    // ReleaseDC ends the device context; the base has nothing left to end.
    ::ReleaseDC(m_hWnd, Detach());
}
