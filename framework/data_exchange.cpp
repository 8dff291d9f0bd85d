#include "framework/data_exchange.h"

#include "framework/wnd.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    m_hWndLastControl = control;
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND control = PrepareCtrl(nIDC);
    // Set after PrepareCtrl, which clears the flag for controls of other kinds.
    m_bEditLastControl = TRUE;
    return control;
}

void CDataExchange::Fail() {
    m_bFailed = TRUE;
    // The failure is already recorded here; only the move of the focus depends on saving and on
    // having a control.
    if (!m_bSaveAndValidate || !m_hWndLastControl) return;
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
}

namespace {

// What "%u" makes of a text: white space, an optional sign, then at least one decimal
// digit. A value beyond 32 bits keeps its low 32 bits after the usual saturation.
bool scan_unsigned(const char* text, UINT& value) {
    const char* p = text;
    // The cast matters for letters above 127: as negative char values they would be outside what
    // isspace accepts.
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* digits = p;
    if (*digits == '+' || *digits == '-') ++digits;
    // strtoul gives 0 both for "0" and for no number, so the digit is checked first. "  12ab"
    // gives 12, "-1" gives 4294967295, and "-" is refused.
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
    value = static_cast<UINT>(std::strtoul(p, nullptr, 10));
    return true;
}

} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    if (pDX->Failed()) return;
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        const int length = ::GetWindowTextLengthA(control);
        ::GetWindowTextA(control, value.GetBuffer(length), length + 1);
        // Cuts the spare bytes of GetBuffer, so the length matches the text read.
        value.ReleaseBuffer();
    } else {
        ::SetWindowTextA(control, value);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    if (pDX->Failed()) return;
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        char text[64];
        ::GetWindowTextA(control, text, sizeof(text)); // the first 63 characters
        UINT scanned = 0;
        if (!scan_unsigned(text, scanned)) {
            // The box carries the dialog's caption, so it reads as the dialog's own.
            char caption[256] = "";
            ::GetWindowTextA(pDX->m_pDlgWnd->m_hWnd, caption, sizeof(caption));
            ::MessageBoxA(pDX->m_pDlgWnd->m_hWnd, "Please enter a positive integer.", caption,
                          MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
            return;
        }
        value = scanned;
    } else {
        char text[16];
        std::snprintf(text, sizeof(text), "%u", value);
        ::SetWindowTextA(control, text);
    }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // Runs in either direction, but an object that already has a window is left as it is.
    if (pDX->Failed() || rControl.m_hWnd) return;
    pDX->PrepareCtrl(nIDC);
    rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd);
}
