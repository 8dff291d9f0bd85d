// The skin's controls in a real dialog on the headless display: the dialog base converts
// push buttons and sets fonts and colours, the bar and the frames paint through their
// windows, and the frame's paint pass leaves listed siblings alone.
#include "frames/static_frame_like_web.h"
#include "skin/my_dialog.h"
#include "skin/my_progress_ctrl.h"
#include "tests/frames/frame_test_support.h"
#include "user/display/display.h"
#include "user/display/headless_display.h"
#include "user/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr UINT kTemplate = 910;
constexpr int kGroup = 1000, kBar = 1001, kStatus = 1002, kStop = 1004, kPlain = 1005,
              kCheck = 1006, kRadio = 1007, kPanel = 1010, kHidden = 1011, kHost = 1012,
              kOverlay = 1013, kVisible = 1014, kLoneOverlay = 1015;

const DLGITEMTEMPLATEDATA kItems[] = {
    {"BUTTON", kGroup, "Aktualizacja", BS_GROUPBOX | WS_VISIBLE, 0, 3, 3, 200, 60, 0},
    {"msctls_progress32", kBar, "", WS_VISIBLE, 0, 11, 35, 100, 7, 0},
    {"STATIC", kStatus, "Status", SS_LEFT | WS_VISIBLE, 0, 11, 20, 80, 8, 0},
    {"STATIC", -1, "unnamed", SS_LEFT | WS_VISIBLE, 0, 11, 48, 60, 8, 0},
    {"BUTTON", kStop, "Stop", BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, 140, 44, 50, 15, 0},
    {"BUTTON", kPlain, "Plain", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 210, 4, 40, 14, 0},
    {"BUTTON", kCheck, "Check", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 210, 20, 40, 10, 0},
    {"BUTTON", kRadio, "Radio", BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 210, 32, 40, 10, 0},
    // A panel with a visible and a hidden sibling listed for exclusion.
    {"STATIC", kPanel, "", SS_LEFT | WS_VISIBLE, 0, 3, 70, 100, 20, 0},
    {"STATIC", kHidden, "", SS_LEFT, 0, 60, 74, 20, 8, 0},
    {"STATIC", kVisible, "", SS_LEFT | WS_VISIBLE, 0, 10, 74, 20, 8, 0},
    // An overlay whose host is a frame, but not a gradient bar.
    {"STATIC", kLoneOverlay, "", SS_LEFT | WS_VISIBLE, 0, 90, 74, 8, 8, 0},
    // A gradient bar and an overlay on it.
    {"STATIC", kHost, "", SS_LEFT | WS_VISIBLE, 0, 120, 70, 40, 20, 0},
    {"STATIC", kOverlay, "", SS_LEFT | WS_VISIBLE, 0, 128, 74, 8, 8, 0},
};
const DLGTEMPLATEDATA kDialog = {WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                 0,
                                 0,
                                 0,
                                 260,
                                 100,
                                 "Skin",
                                 "MS Shell Dlg",
                                 8,
                                 kItems,
                                 std::size(kItems)};
const bool kRegistered = RegisterResource(RT_DIALOG, kTemplate, &kDialog, sizeof(kDialog));

constexpr COLORREF kDialogBlue = RGB(203, 208, 222);

// A skinned dialog that runs a script, one step per tick of its 10 ms timer.
class ScriptedSkinDialog : public CMyDialog {
public:
    ScriptedSkinDialog() : CMyDialog(kTemplate, nullptr) {}

    CMyProgressCtrl m_bar;
    CStaticFrameLikeWeb m_group, m_panel, m_host, m_overlay, m_loneOverlay;
    std::vector<std::function<void(ScriptedSkinDialog&)>> steps;
    size_t next = 0;

    using CMyDialog::m_bOpaqueStatics;
    using CMyDialog::m_brushHollow;
    using CMyDialog::m_brushStatic;
    using CMyDialog::m_buttons;
    using CMyDialog::m_font;
    using CMyDialog::m_nButtons;

    BOOL OnInitDialog() override {
        CMyDialog::OnInitDialog();
        m_bar.SubclassDlgItem(kBar, this);
        m_bar.SetRange32(0, 100);
        m_bar.SetPos(37);
        m_group.m_nStyle = 12;
        m_group.SubclassDlgItem(kGroup, this);
        m_group.m_nScheme = 2;
        m_panel.m_nStyle = 8;
        m_panel.m_arrExcludeIds = {kHidden, kVisible, 4242};
        m_panel.SubclassDlgItem(kPanel, this);
        m_host.m_nStyle = 10;
        m_host.m_arrExcludeIds = {kOverlay};
        m_host.SubclassDlgItem(kHost, this);
        m_overlay.m_nStyle = 11;
        m_overlay.m_nHostId = kHost;
        m_overlay.SubclassDlgItem(kOverlay, this);
        m_loneOverlay.m_nStyle = 11;
        m_loneOverlay.m_nHostId = kPanel;
        LoadPicture(m_loneOverlay.m_dib, 4, 3,
                    [](int x, int) { return x == 1 ? RGB(9, 9, 9) : RGB(255, 0, 255); });
        m_loneOverlay.SubclassDlgItem(kLoneOverlay, this);
        SetTimer(1, 10, nullptr);
        return TRUE;
    }

    HWND item(int id) const { return ::GetDlgItem(m_hWnd, id); }

    // The colour the dialog shows at a point of a control's client area.
    COLORREF pixel(int id, int x, int y) const {
        POINT p{x, y};
        ::ClientToScreen(item(id), &p);
        ::ScreenToClient(m_hWnd, &p);
        HDC dc = ::GetDC(m_hWnd);
        const COLORREF c = ::GetPixel(dc, p.x, p.y);
        ::ReleaseDC(m_hWnd, dc);
        return c;
    }

protected:
    void OnTimer(UINT_PTR) {
        if (next < steps.size()) steps[next++](*this);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ScriptedSkinDialog, CMyDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

class SkinnedDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kRegistered);
        plat::user::set_display(std::make_unique<plat::user::HeadlessDisplay>());
    }
};

TEST_F(SkinnedDialog, PushButtonsBecomeColourButtonsAndChildrenGetTheFont) {
    ScriptedSkinDialog dialog;
    dialog.steps = {[](ScriptedSkinDialog& d) {
                        EXPECT_EQ(d.m_nButtons, 2);
                        EXPECT_EQ(d.GetDlgItem(kStop), &d.m_buttons[0]);
                        EXPECT_EQ(d.GetDlgItem(kPlain), &d.m_buttons[1]);
                        EXPECT_EQ(CWnd::FromHandlePermanent(d.item(kCheck)), nullptr);
                        EXPECT_EQ(CWnd::FromHandlePermanent(d.item(kRadio)), nullptr);
                        const auto font = [&](HWND w) {
                            return HFONT(::SendMessageA(w, WM_GETFONT, 0, 0));
                        };
                        EXPECT_EQ(font(d.item(kStatus)), HFONT(d.m_font));
                        EXPECT_EQ(font(d.item(kCheck)), HFONT(d.m_font));
                        EXPECT_NE(font(::GetDlgItem(d.m_hWnd, -1)), HFONT(d.m_font));
                        // Enter and Escape leave the skinned dialog open.
                        plat::user::input::press(d.m_hWnd, VK_ESCAPE);
                        plat::user::input::press(d.m_hWnd, VK_RETURN);
                    },
                    [](ScriptedSkinDialog& d) {
                        EXPECT_TRUE(::IsWindowVisible(d.m_hWnd));
                        d.EndDialog(5);
                    }};
    EXPECT_EQ(dialog.DoModal(), 5);
}

TEST_F(SkinnedDialog, ControlKindsByClassAndButtonType) {
    ScriptedSkinDialog dialog;
    dialog.steps = {[](ScriptedSkinDialog& d) {
        EXPECT_EQ(GetControlKind(d.GetDlgItem(kStop)), 401);
        EXPECT_EQ(GetControlKind(d.GetDlgItem(kPlain)), 401);
        EXPECT_EQ(GetControlKind(d.GetDlgItem(kCheck)), 403);
        EXPECT_EQ(GetControlKind(d.GetDlgItem(kRadio)), 402);
        EXPECT_EQ(GetControlKind(d.GetDlgItem(kGroup)), 425);
        EXPECT_EQ(GetControlKind(d.GetDlgItem(kStatus)), 425);
        EXPECT_EQ(GetControlKind(d.GetDlgItem(kBar)), 419);
        EXPECT_EQ(GetControlKind(nullptr), 0);
        d.EndDialog(1);
    }};
    dialog.DoModal();
}

TEST_F(SkinnedDialog, StaticsAreTransparentWithBlackTextUnlessOpaque) {
    ScriptedSkinDialog dialog;
    dialog.steps = {[](ScriptedSkinDialog& d) {
        HDC dc = ::GetDC(d.item(kStatus));
        ::SetTextColor(dc, RGB(1, 2, 3));
        const auto ask = [&] {
            return HBRUSH(
                ::SendMessageA(d.m_hWnd, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(d.item(kStatus))));
        };
        EXPECT_EQ(ask(), HBRUSH(d.m_brushHollow));
        EXPECT_EQ(::GetBkMode(dc), TRANSPARENT);
        EXPECT_EQ(::GetTextColor(dc), RGB(0, 0, 0));
        d.m_bOpaqueStatics = TRUE;
        EXPECT_EQ(ask(), HBRUSH(d.m_brushStatic));
        ::ReleaseDC(d.item(kStatus), dc);
        d.EndDialog(1);
    }};
    dialog.DoModal();
}

TEST_F(SkinnedDialog, ControlsPaintTheSkinThroughTheirWindows) {
    ScriptedSkinDialog dialog;
    dialog.steps = {[](ScriptedSkinDialog&) {}, // the overlay composes once its host has cached
                    [](ScriptedSkinDialog& d) { d.RedrawWindow(); },
                    [](ScriptedSkinDialog& d) {
                        // The button's corner shows what lies under it (the group's panel), its
                        // face the gradient.
                        EXPECT_EQ(d.pixel(kStop, 0, 0), RGB(243, 244, 246));
                        EXPECT_EQ(d.pixel(kStop, 2, 2), RGB(158, 165, 170));
                        // The bar: 37 percent filled.
                        RECT bar;
                        ::GetClientRect(d.item(kBar), &bar);
                        const int filled = 37 * bar.right / 100;
                        EXPECT_EQ(d.pixel(kBar, filled - 1, 3), RGB(32, 24, 24));
                        EXPECT_EQ(d.pixel(kBar, filled + 1, 3), RGB(255, 244, 244));
                        // The group box is a style-12 panel with the blue band.
                        EXPECT_EQ(d.pixel(kGroup, 250, 2), RGB(164, 190, 218));
                        EXPECT_EQ(d.pixel(kGroup, 250, 25), RGB(116, 116, 116));
                        // The panel left the visible listed sibling alone and painted over the
                        // hidden.
                        EXPECT_EQ(d.pixel(kHidden, 2, 2), RGB(228, 231, 238));
                        EXPECT_EQ(d.pixel(kVisible, 2, 2), kDialogBlue);
                        EXPECT_EQ(d.m_overlay.m_bCaptureHost, 0);
                        // A host that is not a style-10 frame counts as none: the picture is
                        // stretched over the overlay, magenta left out.
                        EXPECT_EQ(d.pixel(kLoneOverlay, 4, 4), RGB(9, 9, 9));
                        EXPECT_EQ(d.pixel(kLoneOverlay, 0, 0), RGB(228, 231, 238));
                        EXPECT_EQ(d.m_loneOverlay.m_bCaptureHost, 1);
                        EXPECT_EQ(d.m_host.m_bRebuildGradient, 0);
                        d.EndDialog(1);
                    }};
    dialog.DoModal();
}

} // namespace
