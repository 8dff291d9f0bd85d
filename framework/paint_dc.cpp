#include "framework/paint_dc.h"

CPaintDC::CPaintDC(CWnd* pWnd) : m_ps{}, m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
    // EndPaint ends the device context; the base has nothing left to end.
    ::EndPaint(m_hWnd, &m_ps);
    Detach();
}
