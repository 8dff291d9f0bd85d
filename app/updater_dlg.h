// CTovoLiteGuardUpdaterDlg: the main update window, the only window of an update run. It
// starts the update run on a worker thread, shows every 100 ms what the run publishes in the
// progress record (a status line and two bars), lets the user stop, and once the run has
// finished starts the scanner again (unless started with "/startup") and closes. It owns no
// update logic.
#pragma once

#include "frames/static_frame_like_web.h"
#include "skin/my_dialog.h"
#include "skin/my_progress_ctrl.h"

#include <cstdint>

class CTovoLiteGuardUpdaterDlg : public CMyDialog {
public:
    explicit CTovoLiteGuardUpdaterDlg(CWnd* pParent = nullptr);
    ~CTovoLiteGuardUpdaterDlg() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter, Escape and the close box all stop, as the Stop button does.
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    // Halts the run (waiting a few seconds at the most), then shows the stop message and ends the
    // process with status 0, no scanner (also when the run finishes while the message is up).
    // Files not fetched yet are fetched by a later run; a file being written stays old or new,
    // whole (whole-file writes are atomic).
    afx_msg void OnStop();

    // The catalog texts on the title and the controls.
    void SetWindowTexts();
    // The status line, and the transfer bar when the total is not 0.
    void ShowTransferProgress(const char* status, std::uint32_t total, std::uint32_t received);

    static constexpr int kFrames = 10;
    CStaticFrameLikeWeb m_frames[kFrames]; // the first is the group box, the eighth the banner
    HICON m_hIcon = nullptr;
    CMyProgressCtrl m_progressFile;    // the current transfer
    CMyProgressCtrl m_progressOverall; // the position in the manifest
    // Ctrl-C and the request to end (SIGINT, SIGTERM) click Stop while the window is up.
    bool m_bStopsOnConsoleEvents = false;
    // Whether this window started the run's worker, which a stop then waits for.
    bool m_bWorkerStarted = false;

    DECLARE_MESSAGE_MAP()

private:
    void StartWorker();
    void EndOfRun();
    void ShowProgress();
};
