// CMyDialog: the base of the program's dialogs. It gives every dialog the skin without any
// work in the derived class: one dialog font for the children, colour buttons for the push
// buttons, the blue-grey background, transparent (or opaque on request) static controls,
// black control text, and no closing by Enter, Escape or the close box unless the derived
// class says so. It repaints its whole client area on every paint.
#pragma once

#include "framework/afx_gdi.h"
#include "framework/afxwin.h"
#include "skin/color_button.h"

// What kind of control a child window is, by its window class (and a button's type).
// Only push buttons (401) are converted into colour buttons.
int GetControlKind(CWnd* pWnd);

constexpr int kControlKindPushButton = 401;

class CMyDialog : public CDialog {
public:
    CMyDialog(UINT nIDTemplate, CWnd* pParent);
    ~CMyDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnPaint();

    static constexpr int kMaxButtons = 1000;

    CFont m_font;                        // the dialog font given to every child
    CColorButton m_buttons[kMaxButtons]; // the push buttons, in the order they were found
    int m_nButtons = 0;                  // used slots of m_buttons
    CBrush m_brushDialog;                // background of the dialog and of message boxes
    CBrush m_brushStatic;                // background of opaque static controls
    BOOL m_bOpaqueStatics = FALSE;       // static controls on m_brushStatic, else hollow
    CBrush m_brushHollow;                // the stock hollow brush

    DECLARE_MESSAGE_MAP()
};
