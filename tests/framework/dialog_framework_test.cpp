/*
 * Runs modal dialogs on a headless display and checks data exchange, owner drawing, message
 * routing and worker threads from inside them. A test fills steps and calls DoModal, which blocks
 * while the dialog's timer works through the script; what should outlast the dialog is read from
 * the object afterwards. A step has to end the dialog, by EndDialog or by a key that reaches the
 * mapped OK or Cancel, or DoModal would not return. Key presses are posted in one step and their
 * effects checked in a later one or after DoModal, so the order of steps matters.
 */
#include "framework/afxwin.h"
#include "user/display/display.h"
#include "user/display/headless_display.h"
#include "user/display/message_box_log.h"
#include "user/display/message_box_window.h"
#include "user/input.h"
#include "user/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

namespace input = plat::user::input;

namespace {

constexpr UINT kTemplate = 900;
constexpr int kAddress = 201, kPort = 202, kStop = 203, kBar = 204;

const DLGITEMTEMPLATEDATA kItems[] = {
    {"EDIT", kAddress, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 4, 4, 80, 12,
     0},
    {"EDIT", kPort, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 4, 20, 40, 12, 0},
    {"BUTTON", kStop, "Stop", BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, 100, 4, 40, 14, 0},
    {"msctls_progress32", kBar, "", WS_VISIBLE, 0, 4, 40, 80, 8, 0},
};
const DLGTEMPLATEDATA kDialog = {WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                 0,
                                 0,
                                 0,
                                 160,
                                 60,
                                 "Framework",
                                 "MS Shell Dlg",
                                 8,
                                 kItems,
                                 std::size(kItems)};
// Runs during static initialisation, so the template can be found by its number before the first
// dialog is built; SetUp checks the result.
const bool kRegistered = RegisterResource(RT_DIALOG, kTemplate, &kDialog, sizeof(kDialog));

// Records paint requests instead of drawing, so a test can tell that they reached the button
// object and with which state.
class CountingButton : public CButton {
public:
    int draws = 0;
    UINT last_state = 0;
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        ++draws;
        last_state = dis->itemState;
    }
};

// A dialog that runs a script, one step per tick of its 10 ms timer.
class ScriptedDialog : public CDialog {
public:
    ScriptedDialog() : CDialog(kTemplate) {}

    CString m_strAddress;
    UINT m_nPort = 0;
    CProgressCtrl m_progress;
    CountingButton m_button;
    std::vector<std::function<void(ScriptedDialog&)>> steps;
    // Index of the step to run next. It has already moved on when a step runs, so a step that must
    // wait decrements it to be called again.
    size_t next = 0;
    int ticks = 0;
    int stops = 0;

    // The base call comes first: its data exchange attaches the progress bar and fills the fields.
    // The timer starts last, so no step can run before the button is subclassed.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_button.SubclassDlgItem(kStop, this);
        SetTimer(1, 10, nullptr);
        return TRUE;
    }
    // Enter, Escape and the close box do nothing here (as in a skinned dialog) ...
    void OnOK() override {}
    void OnCancel() override {}

    HWND item(int id) const { return ::GetDlgItem(m_hWnd, id); }

protected:
    // Serves both directions: members to fields at the start, fields to members on OK. The port
    // comes after the address, so a refused port is met once the address has been taken.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, kBar, m_progress);
        DDX_Text(pDX, kAddress, m_strAddress);
        DDX_Text(pDX, kPort, m_nPort);
    }
    void OnTimer(UINT_PTR) {
        ++ticks;
        if (next < steps.size()) steps[next++](*this);
    }
    void OnStop() { ++stops; }
    // The dialog's background and its control text come from its own colour handler.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
        HBRUSH fallback = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
        // The returned brush is used after the handler ends, so it has to be a member and not a
        // local.
        if (nCtlColor == CTLCOLOR_DLG) return m_brush;
        if (nCtlColor == CTLCOLOR_EDIT) pDC->SetTextColor(RGB(200, 0, 0));
        return fallback;
    }
    // A painted picture in the top-left corner, over the background.
    void OnPaint() {
        // CPaintDC also validates the update region; without it WM_PAINT would keep coming. The
        // square covers pixels 0 to 2 both ways, so (1, 1) is blue while (5, 1) keeps the
        // background.
        CPaintDC dc(this);
        CRect corner(0, 0, 3, 3);
        dc.FillSolidRect(&corner, RGB(0, 0, 255));
    }
    CBrush m_brush{RGB(203, 208, 222)};
    // ... unless mapped: the framework's own OK and Cancel, called as CDialog's.
    void OnAccept() { CDialog::OnOK(); }

    DECLARE_MESSAGE_MAP()
};

// IDOK goes through OnAccept because its qualified call skips virtual dispatch; a plain OnOK()
// would land in the empty override and Enter would leave the dialog open.
BEGIN_MESSAGE_MAP(ScriptedDialog, CDialog)
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_WM_PAINT()
ON_BN_CLICKED(kStop, OnStop)
ON_COMMAND(IDOK, OnAccept)
ON_COMMAND(IDCANCEL, CDialog::OnCancel)
END_MESSAGE_MAP()

class Framework : public ::testing::Test {
protected:
    // Gives the test a fresh display and an empty message box log, so box counts cover only what
    // this test caused.
    void SetUp() override {
        ASSERT_TRUE(kRegistered);
        plat::user::set_display(std::make_unique<plat::user::HeadlessDisplay>());
        plat::ui::set_message_box_presenter(nullptr);
        plat::ui::clear_message_box_calls();
    }
    // Undoes the windowed message boxes that one test turns on, so they don't carry over to the
    // next.
    void TearDown() override { plat::ui::set_message_box_presenter(nullptr); }
};

// Focus moves first because typed text goes to the focused control, and the field is emptied so
// that the initial "0" doesn't mix with the new digits.
void type_port(ScriptedDialog& d, const char* text) {
    ::SetFocus(d.item(kPort));
    ::SetWindowTextA(d.item(kPort), "");
    input::text(d.m_hWnd, text);
}

} // namespace

TEST_F(Framework, DataExchangeTakesTextsAndNumbers) {
    // Parsing skips leading blanks and stops at the first character that isn't a digit, so "81abc"
    // gives 81. A minus sign is accepted and wraps: -1 becomes 4294967295, which is 2^32 - 1.
    // There is no port range check, so 70000 passes.
    struct Case {
        const char* typed;
        UINT port;
    } cases[] = {{"8080", 8080}, {"81abc", 81}, {" 12", 12}, {"-1", 4294967295u}, {"70000", 70000}};
    for (const Case& c : cases) {
        ScriptedDialog dialog;
        dialog.steps = {
            [](ScriptedDialog& d) {
                // The members went into the fields at the start: the port shows 0.
                char port[8];
                ::GetWindowTextA(d.item(kPort), port, sizeof(port));
                EXPECT_STREQ(port, "0");
                // No SetFocus is needed: the dialog opens with the focus on its first tab stop,
                // the address field.
                input::text(d.m_hWnd, "proxy.example");
            },
            [&](ScriptedDialog& d) { type_port(d, c.typed); },
            [](ScriptedDialog& d) { input::press(d.m_hWnd, VK_RETURN); },
        };
        EXPECT_EQ(dialog.DoModal(), IDOK) << c.typed;
        EXPECT_EQ(dialog.m_strAddress, "proxy.example");
        EXPECT_EQ(dialog.m_nPort, c.port) << c.typed;
        EXPECT_FALSE(::IsWindow(dialog.m_progress.m_hWnd)); // gone with the dialog
    }
    EXPECT_TRUE(plat::ui::message_box_calls().empty());
}

// Text without a leading number is refused: one message box appears, the dialog stays open and the
// port field gets the focus with its text selected. For "abc" the selection is 0 to 3, for the
// empty text 0 to 0.
TEST_F(Framework, RefusedNumberKeepsTheDialogOpenWithTheFieldSelected) {
    for (const char* typed : {"", "abc", "x81"}) {
        ScriptedDialog dialog;
        plat::ui::clear_message_box_calls();
        dialog.steps = {
            [&](ScriptedDialog& d) { type_port(d, typed); },
            [](ScriptedDialog& d) { input::press(d.m_hWnd, VK_RETURN); },
            [&](ScriptedDialog& d) {
                ASSERT_TRUE(::IsWindowVisible(d.m_hWnd));
                EXPECT_EQ(::GetFocus(), d.item(kPort));
                // Starts from values no case expects, so an unanswered EM_GETSEL would show.
                DWORD from = 99, to = 99;
                ::SendMessageA(d.item(kPort), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                               reinterpret_cast<LPARAM>(&to));
                EXPECT_EQ(from, 0u);
                EXPECT_EQ(to, std::strlen(typed));
                // Cancel takes no data from the fields, so the bad text raises no second box and
                // the count below stays at one.
                input::press(d.m_hWnd, VK_ESCAPE);
            },
        };
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << typed;
        const auto calls = plat::ui::message_box_calls();
        ASSERT_EQ(calls.size(), 1u) << typed;
        EXPECT_EQ(calls[0].text, "Please enter a positive integer.");
        // The low four bits of the type hold the button set; the mask drops icon and other flags.
        EXPECT_EQ(calls[0].type & 0xF, MB_OK);
    }
}

TEST_F(Framework, OwnerDrawnButtonPaintsItselfAndItsCommandReachesTheMap) {
    ScriptedDialog dialog;
    dialog.steps = {
        [](ScriptedDialog& d) {
            EXPECT_GT(d.m_button.draws, 0);
            ::SetFocus(d.item(kStop));
            // Space presses and releases the focused button. Its click notification goes to the
            // parent dialog, whose map calls OnStop; the next step finds stops at 1.
            input::press(d.m_hWnd, VK_SPACE);
        },
        [](ScriptedDialog& d) {
            // The map's colour and paint handlers drew the dialog: background, then picture.
            HDC hdc = ::GetDC(d.m_hWnd);
            EXPECT_EQ(::GetPixel(hdc, 1, 1), RGB(0, 0, 255));
            EXPECT_EQ(::GetPixel(hdc, 5, 1), RGB(203, 208, 222));
            ::ReleaseDC(d.m_hWnd, hdc);
            // A window without an object of its own gets a temporary one.
            CWnd* field = d.GetDlgItem(kAddress);
            EXPECT_EQ(field->m_hWnd, d.item(kAddress));
            EXPECT_EQ(CWnd::FromHandlePermanent(d.item(kAddress)), nullptr);
            EXPECT_EQ(d.GetDlgItem(kStop), &d.m_button);
            // Focus alone, without ODS_SELECTED: the button was drawn again after the key was
            // released.
            EXPECT_EQ(d.m_button.last_state, UINT(ODS_FOCUS));
            EXPECT_EQ(d.stops, 1);
            d.m_progress.SetRange32(0, 400);
            d.m_progress.SetPos(100);
            int low = -1, high = -1;
            d.m_progress.GetRange(low, high);
            EXPECT_EQ(low, 0);
            EXPECT_EQ(high, 400);
            EXPECT_EQ(d.m_progress.GetPos(), 100);
            d.EndDialog(77);
        },
    };
    EXPECT_EQ(dialog.DoModal(), 77);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.m_button.m_hWnd, nullptr);
    // Temporary objects of windows that are gone are let go of on the next look-up.
    HWND other = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                   nullptr);
    EXPECT_NE(CWnd::FromHandle(other), nullptr);
    ::DestroyWindow(other);
    EXPECT_TRUE(dialog.IsKindOf(RUNTIME_CLASS(CDialog)));
    EXPECT_TRUE(dialog.m_button.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_FALSE(dialog.m_button.IsKindOf(RUNTIME_CLASS(CDialog)));
}

namespace {
// Written by the worker and read by the dialog's thread, hence atomic. Zero means no answer yet,
// as no button id is zero.
std::atomic<int> g_box_answer{0};
UINT ask_from_worker(LPVOID) {
    g_box_answer = ::MessageBoxA(nullptr, "Continue?", "Worker", MB_YESNO);
    return 0;
}

// The worker's box has no owner, so it is looked for among the top-level windows. Returns null
// until a visible one with that title exists.
HWND find_box() {
    for (HWND top : plat::user::top_level_windows()) {
        char title[16] = "";
        ::GetWindowTextA(top, title, sizeof(title));
        if (std::string(title) == "Worker" && ::IsWindowVisible(top)) return top;
    }
    return nullptr;
}
} // namespace

TEST_F(Framework, TimerKeepsFiringWhileAWorkersMessageBoxIsOpen) {
    plat::user::use_windowed_message_boxes();
    g_box_answer = 0;
    ScriptedDialog dialog;
    int ticks_when_shown = 0;
    auto wait_for_box = [&](ScriptedDialog& d) {
        if (find_box()) {
            // If the box is found at tick 5, the two empty steps take ticks 6 and 7 and the check
            // runs at tick 8, which is where the + 3 comes from.
            ticks_when_shown = d.ticks;
            return;
        }
        --d.next; // again at the next tick
    };
    dialog.steps = {
        [](ScriptedDialog&) {
            // Created suspended so that m_bAutoDelete is set before the thread can finish. The
            // object deletes itself at the end of the thread, so the pointer must not be kept
            // after ResumeThread.
            CWinThread* worker = AfxBeginThread(ask_from_worker, nullptr, THREAD_PRIORITY_NORMAL, 0,
                                                CREATE_SUSPENDED);
            ASSERT_NE(worker, nullptr);
            worker->m_bAutoDelete = TRUE;
            worker->ResumeThread();
        },
        wait_for_box,
        [](ScriptedDialog&) {},
        [](ScriptedDialog&) {},
        [&](ScriptedDialog& d) {
            EXPECT_GE(d.ticks, ticks_when_shown + 3); // the dialog's timer went on meanwhile
            EXPECT_EQ(g_box_answer, 0);               // and the worker still waits
            HWND box = find_box();
            ASSERT_NE(box, nullptr);
            input::press(box, VK_ESCAPE); // no Cancel in a Yes/No box: nothing happens
            input::press(box, VK_TAB);
            input::press(box, VK_RETURN); // the focus went from Yes to No
        },
        [](ScriptedDialog&) {},
        [](ScriptedDialog& d) {
            // The answer arrives from another thread at no fixed tick, so this step repeats until
            // it is there.
            if (g_box_answer == 0) {
                --d.next;
                return;
            }
            d.EndDialog(3);
        },
    };
    EXPECT_EQ(dialog.DoModal(), 3);
    EXPECT_EQ(g_box_answer, IDNO);
}

TEST_F(Framework, SuspendedThreadWaitsForResume) {
    // Static because the thread function is a lambda without captures, as a plain function pointer
    // requires; it is reset below in case the test runs repeatedly.
    static std::atomic<bool> ran{false};
    ran = false;
    CWinThread* thread = AfxBeginThread(
        [](LPVOID) -> UINT {
            ran = true;
            return 0;
        },
        nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ran);
    // ResumeThread returns the previous suspend count: 1 means this call let the thread go.
    EXPECT_EQ(thread->ResumeThread(), 1u);
    // Polls for about a second at most, 500 times 2 ms, and stops as soon as the thread has run.
    for (int i = 0; i < 500 && !ran; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(ran);
}
