/*
 * An owner-drawn button that leaves its painting to the functions of button_painter. The font is
 * made when a window is attached, and each DrawItem passes it on with the current caption and the
 * look derived from the item state.
 */
#include "skin/color_button.h"

#include "skin/button_painter.h"

IMPLEMENT_DYNAMIC(CColorButton, CButton)

BEGIN_MESSAGE_MAP(CColorButton, CButton)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CColorButton::~CColorButton() {
    m_font.DeleteObject();
}

void CColorButton::PreSubclassWindow() {
    // Attaching to another window comes through here again, so the earlier font is freed before
    // its handle is replaced.
    m_font.DeleteObject();
    m_font.Attach(::CreateFontA(-13, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                DEFAULT_PITCH | FF_SWISS, "Arial CE"));
}

void CColorButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CString caption;
    GetWindowText(caption);
    PaintColorButton(lpDrawItemStruct->hDC, lpDrawItemStruct->rcItem, caption,
                     ButtonLookFromState(lpDrawItemStruct->itemState), m_font);
}

void CColorButton::DrawFace(CDC* pDC, const RECT& rect, int look) {
    PaintButtonFace(pDC->GetSafeHdc(), rect, look);
}

void CColorButton::DrawLabel(CDC* pDC, const RECT& rect, LPCSTR caption, int look) {
    PaintButtonLabel(pDC->GetSafeHdc(), rect, caption, look, m_font);
}

// The face covers the whole button.
BOOL CColorButton::OnEraseBkgnd(CDC*) {
    return TRUE;
}
