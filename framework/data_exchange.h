// Dialog data exchange: moving values between a dialog's controls and its members.
#pragma once

#include "framework/cstring.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    BOOL m_bSaveAndValidate; // TRUE: controls to members; FALSE: members to controls
    CWnd* m_pDlgWnd;

    // The control that the next exchange works on.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Marks the exchange as failed: the focus goes back to the last control prepared (an
    // edit field gets its whole text selected) and no further exchange happens.
    void Fail();
    BOOL Failed() const { return m_bFailed; }

private:
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
    BOOL m_bFailed = FALSE;
};

// Texts: the whole content of the field.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// Unsigned numbers: read as "%u" reads them (blanks, an optional sign, decimal digits; what
// follows the digits is ignored; a minus wraps around), written as "%u". A field that does
// not start with a number shows "Please enter a positive integer." and fails the exchange.
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
// Attaches the control to an object (subclassing) the first time.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
