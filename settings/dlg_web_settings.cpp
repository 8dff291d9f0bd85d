#include "settings/dlg_web_settings.h"

#include "catalog/message_catalog.h"
#include "res/resource_ids.h"

namespace {
constexpr UINT kLowestPort = 1;
constexpr UINT kHighestPort = 65535;
} // namespace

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
    // A proxy on port 0 or above 65535 can never be reached: every later run would fail. The
    // port counts only with an address; without one no proxy is stored.
    if (!m_strAddress.IsEmpty() && (m_nPort < kLowestPort || m_nPort > kHighestPort)) {
        RefusePort();
        return;
    }
    CDialog::OnOK();
}

void CDlgWebSettings::RefusePort() {
    CString caption;
    GetWindowText(caption);
    MessageBox(GetText(kTextPortOutOfRange), caption, MB_OK | MB_ICONEXCLAMATION);
    CWnd* port = GetDlgItem(IDC_PORT);
    port->SetFocus();
    port->SendMessage(EM_SETSEL, 0, -1);
}
