// The main update window with hooks for tests: after its initialisation and after each of
// its own timer ticks, on the windows' thread, while the modal loop runs.
#pragma once

#include "app/updater_dlg.h"
#include "res/resource_ids.h"

#include <functional>
#include <string>

namespace tlg::test {

class WatchedWindow : public CTovoLiteGuardUpdaterDlg {
public:
    std::function<void(WatchedWindow&)> afterInit;
    // With the tick's number, 1 for the first.
    std::function<void(WatchedWindow&, int)> afterTick;

    using CTovoLiteGuardUpdaterDlg::m_bWorkerStarted;
    using CTovoLiteGuardUpdaterDlg::m_frames;
    using CTovoLiteGuardUpdaterDlg::m_hIcon;
    using CTovoLiteGuardUpdaterDlg::m_progressFile;
    using CTovoLiteGuardUpdaterDlg::m_progressOverall;

    HWND item(int id) const { return ::GetDlgItem(m_hWnd, id); }
    std::string text(HWND window) const {
        char buffer[512] = "";
        ::GetWindowTextA(window, buffer, sizeof buffer);
        return buffer;
    }
    std::string text(int id) const { return text(item(id)); }
    // A point of a control, in the window's client area.
    POINT centre(int id) const {
        RECT r{};
        ::GetWindowRect(item(id), &r);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ::ScreenToClient(m_hWnd, &p);
        return p;
    }

protected:
    BOOL OnInitDialog() override {
        const BOOL result = CTovoLiteGuardUpdaterDlg::OnInitDialog();
        if (afterInit) afterInit(*this);
        return result;
    }
    void OnTimer(UINT_PTR id) {
        CTovoLiteGuardUpdaterDlg::OnTimer(id);
        if (afterTick) afterTick(*this, ++ticks_);
    }
    DECLARE_MESSAGE_MAP()

private:
    int ticks_ = 0;
};

} // namespace tlg::test
