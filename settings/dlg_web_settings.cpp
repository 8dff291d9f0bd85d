#include "settings/dlg_web_settings.h"

#include "res/resource_ids.h"

// The skinned base has no run-time class of its own: the type chain goes on with CDialog.
IMPLEMENT_DYNAMIC(CDlgWebSettings, CDialog)

// The skinned base leaves Enter and Escape without effect: Enter goes to the dialog's own
// "next", Escape and the close box to the framework's Cancel.
BEGIN_MESSAGE_MAP(CDlgWebSettings, CMyDialog)
ON_COMMAND(IDOK, OnNext)
ON_COMMAND(IDCANCEL, CDialog::OnCancel)
END_MESSAGE_MAP()

CDlgWebSettings::CDlgWebSettings(CWnd* pParent) : CMyDialog(IDD_WEB_SETTINGS, pParent) {}

void CDlgWebSettings::DoDataExchange(CDataExchange* pDX) {
    CMyDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ADDRESS, m_strAddress);
    DDX_Text(pDX, IDC_USER, m_strUser);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_PORT, m_nPort);
}

BOOL CDlgWebSettings::OnInitDialog() {
    CMyDialog::OnInitDialog();
    m_frames[0].m_nStyle = kFrameLightEtchedPanel;
    m_frames[0].SubclassDlgItem(IDC_PROXY_GROUP, this);
    m_frames[0].m_nScheme = kFrameSchemeBlue;
    return TRUE;
}

void CDlgWebSettings::OnNext() {
    if (!UpdateData(TRUE)) return;
    CDialog::OnOK();
}
