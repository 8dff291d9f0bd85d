// CDlgWebSettings: the proxy settings dialog of a first run and of "--proxy". It only collects the
// proxy's address, port, user name and password; its caller decides what goes into the
// configuration file. Its texts stand in its template and are Polish only; its one message of its
// own (a port out of range) comes from the catalog.
#pragma once

#include "frames/static_frame_like_web.h"
#include "skin/my_dialog.h"

class CDlgWebSettings : public CMyDialog {
    DECLARE_DYNAMIC(CDlgWebSettings)

public:
    explicit CDlgWebSettings(CWnd* pParent = nullptr);
    ~CDlgWebSettings() override = default;

    static constexpr int kFrames = 10;
    CStaticFrameLikeWeb m_frames[kFrames]; // only the first is attached, to the group box

    // The fields' values once the dialog ended with IDOK; the caller ignores them otherwise.
    CString m_strAddress;
    CString m_strUser;
    CString m_strPassword; // as typed
    UINT m_nPort = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // "Dalej >" and Enter: ends with IDOK once every field was taken; a port that is no
    // number, or with an address a port outside 1 to 65535, keeps the dialog open.
    afx_msg void OnNext();

    DECLARE_MESSAGE_MAP()

private:
    // Says why the port cannot be taken and puts the focus back into its whole text.
    void RefusePort();
};
