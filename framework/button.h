// CButton: a button control; owner-drawn buttons paint themselves in DrawItem.
#pragma once

#include "framework/wnd.h"

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)

public:
    // Paints an owner-drawn button; the parent's WM_DRAWITEM comes here.
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, bHighlight); }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) {
        SendMessage(BM_SETSTYLE, nStyle, bRedraw);
    }
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }

protected:
    BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
};
