#include "app/updater_dlg.h"

#include "app/command_switches.h"
#include "catalog/message_catalog.h"
#include "launcher/launcher.h"
#include "res/resource_ids.h"
#include "update/progress.h"
#include "update/update_run.h"
#include "win32/console.h"
#include "win32/process.h"
#include "win32/synch.h"

#include <atomic>
#include <cstdlib>
#include <string>

namespace {

constexpr UINT_PTR kTimerId = 0;
constexpr UINT kTickMs = 100;
// How long a stop waits for the run to end before its message shows all the same, and how often
// it looks. The run looks at the stop before each request, read and write; only a wait on a
// silent peer (the locator's, a read from a server that sends nothing) can take longer.
constexpr DWORD kStopHaltWaitMs = 3000;
constexpr DWORD kStopHaltPollMs = 5;
// A transfer text this long or longer is not "received:total"; it counts as empty.
constexpr std::size_t kLongestTransferText = 19;

constexpr int kBannerSplitColumn = 400;
constexpr int kBannerMargin = 10;
constexpr int kGroupFrame = 0;
constexpr int kBannerFrame = 7;
constexpr COLORREF kStaticBackground = RGB(245, 245, 245);

constexpr const char* kScanner = "tovoliteguard.exe";
constexpr const char* kScannerParameters = "/noupdate";

// part × 100 / whole in 32-bit unsigned arithmetic: the product wraps modulo 2^32, which
// leaves the plain percentage for every size a run can meet.
int Percent(std::uint32_t part, std::uint32_t whole) {
    return static_cast<int>(part * 100u / whole);
}

// "received:total" as the transfer publishes it: the numbers around the first ":", each read
// as atol reads it. Both are 0 when there is no ":" or it comes first.
void ParseTransferText(const std::string& text, std::uint32_t& received, std::uint32_t& total) {
    received = total = 0;
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return;
    received = static_cast<std::uint32_t>(std::atol(text.substr(0, colon).c_str()));
    total = static_cast<std::uint32_t>(std::atol(text.c_str() + colon + 1));
}

// The window that Ctrl-C and the request to end stop, as its Stop button does; the first
// event clicks Stop, later ones find it clicked.
std::atomic<HWND> g_windowToStop{nullptr};
std::atomic<bool> g_stopAsked{false};

BOOL WINAPI StopOnConsoleEvent(DWORD) {
    const HWND window = g_windowToStop.load();
    if (!window) return FALSE;
    if (!g_stopAsked.exchange(true))
        PostMessageA(window, WM_COMMAND, MAKELONG(IDC_STOP, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(window, IDC_STOP)));
    return TRUE;
}

} // namespace

BEGIN_MESSAGE_MAP(CTovoLiteGuardUpdaterDlg, CMyDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_TIMER()
ON_BN_CLICKED(IDC_STOP, OnStop)
END_MESSAGE_MAP()

CTovoLiteGuardUpdaterDlg::CTovoLiteGuardUpdaterDlg(CWnd* pParent)
    : CMyDialog(IDD_TOVOLITEGUARDUPDATER_DIALOG, pParent) {
    m_hIcon = reinterpret_cast<HICON>(
        ::LoadImageA(nullptr, MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
}

CTovoLiteGuardUpdaterDlg::~CTovoLiteGuardUpdaterDlg() {
    if (m_bStopsOnConsoleEvents) {
        SetConsoleCtrlHandler(StopOnConsoleEvent, FALSE);
        g_windowToStop = nullptr;
    }
    if (m_hIcon) ::DestroyIcon(m_hIcon);
}

void CTovoLiteGuardUpdaterDlg::DoDataExchange(CDataExchange* pDX) {
    CMyDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS_FILE, m_progressFile);
    DDX_Control(pDX, IDC_PROGRESS_OVERALL, m_progressOverall);
}

BOOL CTovoLiteGuardUpdaterDlg::OnInitDialog() {
    CMyDialog::OnInitDialog();
    m_brushStatic.DeleteObject();
    m_brushStatic.CreateSolidBrush(kStaticBackground);
    m_bOpaqueStatics = TRUE;
    // To the front, and then an ordinary window again. A run of the system's start-up shows
    // its window without taking the focus: whatever the user does meanwhile keeps the keys.
    const UINT activation = g_bStartup ? SWP_NOACTIVATE : 0;
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | activation);
    SetWindowPos(&wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | activation);
    SetWindowTexts();
    m_progressFile.SetRange32(0, 100);
    m_progressOverall.SetRange32(0, 100);
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    CStaticFrameLikeWeb& group = m_frames[kGroupFrame];
    group.m_nStyle = kFrameLightEtchedPanel;
    group.SubclassDlgItem(IDC_PROGRESS_GROUP, this);
    group.m_nScheme = kFrameSchemeBlue;

    // The banner's column 400 stretches to the dialog's width less the margin.
    CStaticFrameLikeWeb& banner = m_frames[kBannerFrame];
    banner.m_nStyle = kFrameBanner;
    banner.SubclassDlgItem(IDC_BANNER, this);
    banner.m_dib.LoadFromResource(MAKEINTRESOURCEA(IDB_BANNER));
    banner.m_nSplitColumn = kBannerSplitColumn;
    CRect client, bannerClient;
    GetClientRect(&client);
    banner.GetClientRect(&bannerClient);
    banner.SetWindowPos(nullptr, 0, 0, client.right - kBannerMargin, bannerClient.bottom,
                        SWP_NOMOVE | SWP_NOZORDER);

    Invalidate(TRUE);
    SetTimer(kTimerId, kTickMs, nullptr);
    g_windowToStop = m_hWnd;
    g_stopAsked = false;
    m_bStopsOnConsoleEvents = SetConsoleCtrlHandler(StopOnConsoleEvent, TRUE);
    if (g_bStartup) ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}

void CTovoLiteGuardUpdaterDlg::SetWindowTexts() {
    SetWindowText(GetText(kTextTitle));
    SetDlgItemTextA(m_hWnd, IDC_PROGRESS_GROUP, GetText(kTextGroup));
    SetDlgItemTextA(m_hWnd, IDC_STATUS, GetText(kTextStatus));
    SetDlgItemTextA(m_hWnd, IDC_OVERALL_LABEL, GetText(kTextOverallLabel));
    SetDlgItemTextA(m_hWnd, IDC_STOP, GetText(kTextStop));
}

// The first tick starts the run and shows nothing; every later one shows the run's progress,
// and the first to see the run finished also ends the window.
void CTovoLiteGuardUpdaterDlg::OnTimer(UINT_PTR) {
    if (g_UpdateProgress.bClosing) return;
    if (!g_UpdateProgress.bStarted) {
        g_UpdateProgress.bStarted = 1;
        StartWorker();
        return;
    }
    if (g_UpdateProgress.bFinished) EndOfRun();
    ShowProgress();
}

// The worker deletes its thread object when the run returns. When it cannot be made, the
// window keeps its first texts and only Stop ends it.
void CTovoLiteGuardUpdaterDlg::StartWorker() {
    // A run someone started by hand, in a window or on a terminal, asks the server even while
    // a pause the server asked for lasts; one at login or from a timer does not.
    g_UpdateProgress.bAttended = !g_bStartup && GetSystemMetrics(TLG_SM_INTERACTIVE) != 0;
    g_UpdateProgress.bAtStartup = g_bStartup ? 1 : 0;
    CWinThread* worker =
        AfxBeginThread(RunUpdate, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!worker) return;
    worker->m_bAutoDelete = TRUE;
    m_bWorkerStarted = true;
    worker->ResumeThread();
}

// The scanner starts again unless this run was part of the system's start-up; either way
// the dialog ends through the framework's own OK, not through the stop.
void CTovoLiteGuardUpdaterDlg::EndOfRun() {
    if (!g_bStartup) {
        g_UpdateProgress.bClosing = 1;
        RunProgram(kScanner, kScannerParameters, ".", 0);
    }
    CDialog::OnOK();
}

void CTovoLiteGuardUpdaterDlg::ShowProgress() {
    std::string transfer = g_UpdateProgress.strTransfer.Get();
    if (transfer.size() > kLongestTransferText) transfer.clear();
    std::uint32_t received = 0, total = 0;
    ParseTransferText(transfer, received, total);
    ShowTransferProgress(g_UpdateProgress.strStatus.Get().c_str(), total, received);
    const int manifestSize = g_UpdateProgress.iManifestSize;
    if (manifestSize != 0)
        m_progressOverall.SetPos(Percent(static_cast<std::uint32_t>(g_UpdateProgress.iManifestPos),
                                         static_cast<std::uint32_t>(manifestSize)));
}

void CTovoLiteGuardUpdaterDlg::ShowTransferProgress(const char* status, std::uint32_t total,
                                                    std::uint32_t received) {
    SetDlgItemTextA(m_hWnd, IDC_STATUS, status);
    if (total != 0) m_progressFile.SetPos(Percent(received, total));
}

void CTovoLiteGuardUpdaterDlg::OnOK() {
    OnStop();
}

void CTovoLiteGuardUpdaterDlg::OnCancel() {
    OnStop();
}

// The window stops polling first: a tick that comes while the message is up must not start
// the scanner, nor end the dialog, for a run the user has stopped. The run sees bClosing at its
// next step (before each request, read and write; the tries ahead too) and ends; the message
// waits for that, so nothing is asked for or written once it is up.
void CTovoLiteGuardUpdaterDlg::OnStop() {
    g_UpdateProgress.bClosing = 1;
    if (m_bWorkerStarted) {
        const DWORD started = GetTickCount();
        while (g_UpdateProgress.bFinished.load() == 0 && GetTickCount() - started < kStopHaltWaitMs)
            Sleep(kStopHaltPollMs);
    }
    MessageBox(GetText(kTextStopMessage), GetText(kTextStopCaption), MB_OK);
    ExitProcess(0);
}

// Minimised, the window shows the program icon centred in its client area.
void CTovoLiteGuardUpdaterDlg::OnPaint() {
    if (!IsIconic()) {
        CMyDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    CRect client;
    GetClientRect(&client);
    const int x = (client.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CTovoLiteGuardUpdaterDlg::OnQueryDragIcon() {
    return m_hIcon;
}
