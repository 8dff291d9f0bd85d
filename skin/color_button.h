// CColorButton: an owner-drawn push button in the skin's graphite look. The dialog base
// subclasses every push button into one; only buttons with the owner-drawn style get
// draw requests (the system draws the others).
#pragma once

#include "framework/afx_gdi.h"
#include "framework/afxwin.h"

class CColorButton : public CButton {
    DECLARE_DYNAMIC(CColorButton)

public:
    CColorButton() = default;
    ~CColorButton() override;

    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    void DrawFace(CDC* pDC, const RECT& rect, int look);
    void DrawLabel(CDC* pDC, const RECT& rect, LPCSTR caption, int look);

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

    CFont m_font; // the caption font

    DECLARE_MESSAGE_MAP()
};
