/*
 * Turns the WM_DRAWITEM reflected by the parent into a virtual DrawItem call.
 */
#include "framework/button.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)

BOOL CButton::OnChildNotify(UINT message, WPARAM, LPARAM lparam, LRESULT* result) {
    // FALSE leaves other notifications unhandled.
    if (message != WM_DRAWITEM) return FALSE;
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lparam));
    *result = TRUE;
    return TRUE;
}
