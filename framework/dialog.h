// CDialog: a dialog from a template resource, run modally.
#pragma once

#include "framework/data_exchange.h"
#include "framework/wnd.h"

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Creates the dialog from its template and runs it until EndDialog; the dialog's
    // result, or -1 when it could not be created.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);
    // Moves data between the controls and the members; FALSE when a field was refused.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    virtual BOOL OnInitDialog(); // exchanges members into the controls; TRUE: default focus
    virtual void OnOK();         // takes the data, then ends with IDOK
    virtual void OnCancel();     // ends with IDCANCEL

protected:
    virtual void DoDataExchange(CDataExchange*) {}

    UINT m_nIDHelp;
    LPCSTR m_lpszTemplateName;
    CWnd* m_pParentWnd;

private:
    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

INT_PTR CALLBACK AfxDlgProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
