#include "framework/dialog.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

namespace {
// The dialog being created on this thread: it attaches to its window at the first message.
thread_local CDialog* t_dialog_in_creation = nullptr;
} // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)),
      m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        HWND hwnd = m_hWnd;
        UnsubclassWindow();
        ::DestroyWindow(hwnd);
    }
}

INT_PTR CDialog::DoModal() {
    HRSRC found = ::FindResourceA(nullptr, m_lpszTemplateName, RT_DIALOG);
    if (!found) return -1;
    const auto* dialog =
        static_cast<const DLGTEMPLATEDATA*>(::LockResource(::LoadResource(nullptr, found)));
    CDialog* outer = t_dialog_in_creation;
    t_dialog_in_creation = this;
    const INT_PTR result =
        ::DialogBoxIndirectParamA(nullptr, dialog, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr,
                                  AfxDlgProc, reinterpret_cast<LPARAM>(this));
    t_dialog_in_creation = outer;
    return result;
}

void CDialog::EndDialog(int nResult) {
    ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return dx.Failed() ? FALSE : TRUE;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

INT_PTR CALLBACK AfxDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd && t_dialog_in_creation) {
        // The first message of the new dialog: from now on its messages pass through the
        // dialog object, and the dialog class's own processing is its default.
        CDialog* dialog = t_dialog_in_creation;
        t_dialog_in_creation = nullptr;
        dialog->SubclassWindow(hwnd);
        wnd = dialog;
    }
    if (message == WM_INITDIALOG) {
        auto* dialog = dynamic_cast<CDialog*>(wnd);
        return dialog ? dialog->OnInitDialog() : TRUE;
    }
    return FALSE;
}
