/*
 * Drives a modal dialog on the headless display and checks its focus order, clipboard, commands,
 * painting and timers. A test fills the fixture's script with steps and calls run(), which blocks
 * in the modal loop until something ends the dialog. Meanwhile a timer in the dialog procedure
 * hands the steps the dialog's window one by one. The procedure finds the script through a global
 * pointer set in SetUp, and records clicks and draw states in it for the checks after run()
 * returns.
 */
#include "tests/platform/user/headless_fixture.h"
#include "user/input.h"

#include <functional>

namespace input = plat::user::input;

namespace {

constexpr int kLabel = 200, kText = 201, kNumber = 202, kOwnerDrawn = 203, kProgress = 204;
constexpr COLORREF kDialogColor = RGB(203, 208, 222);
constexpr COLORREF kStaticColor = RGB(255, 255, 255);

// The order of the items is the tab order: text, number, owner-drawn button, OK, Cancel. The label
// and the progress bar have no WS_TABSTOP, so Tab passes over them. Positions and sizes are in
// dialog units, not pixels.
const DLGITEMTEMPLATEDATA kItems[] = {
    {"STATIC", kLabel, "Label", SS_LEFT | WS_VISIBLE, 0, 4, 4, 60, 9, 0},
    {"EDIT", kText, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 4, 16, 80, 12, 0},
    {"EDIT", kNumber, "0", ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 4,
     32, 40, 12, 0},
    {"BUTTON", kOwnerDrawn, "Stop", BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, 100, 16, 40, 14, 0},
    {"msctls_progress32", kProgress, "", WS_VISIBLE, 0, 4, 50, 80, 8, 0},
    {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 100, 40, 40, 14, 0},
    {"BUTTON", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 100, 60, 40, 14, 0},
};
const DLGTEMPLATEDATA kDialog = {WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                 0,
                                 0,
                                 0,
                                 160,
                                 80,
                                 "Test",
                                 "MS Shell Dlg",
                                 8,
                                 kItems,
                                 std::size(kItems)};

// The dialog runs a script: one step per timer tick, so every step sees the messages that
// the previous one caused already handled and painted.
struct Script {
    std::vector<std::function<void(HWND)>> steps;
    size_t next = 0;
    std::vector<std::pair<int, int>> commands; // (id, notification)
    std::vector<UINT> draw_states;             // item states of WM_DRAWITEM
    HBRUSH dialog_brush = CreateSolidBrush(kDialogColor);
    HBRUSH static_brush = CreateSolidBrush(kStaticColor);
    ~Script() {
        DeleteObject(dialog_brush);
        DeleteObject(static_brush);
    }
};
// The script of the running test. scripted_dialog dereferences it on every message, so it must be
// set before a dialog opens.
Script* g_script = nullptr;

INT_PTR CALLBACK scripted_dialog(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Script& s = *g_script;
    switch (message) {
    case WM_INITDIALOG:
        SetTimer(hwnd, 1, 10, nullptr);
        // TRUE lets the dialog manager give the focus to the first tab stop, here kText; the first
        // step of TypingAndTabOrder relies on it.
        return TRUE;
    case WM_TIMER:
        // The index is raised before the step is called, so a tick handled while a step still runs
        // would take the next step and not repeat this one. Once the steps run out the ticks do
        // nothing: a script has to bring about the dialog's end itself.
        if (s.next < s.steps.size()) s.steps[s.next++](hwnd);
        return TRUE;
    case WM_COMMAND:
        // Edit fields send WM_COMMAND as well, with notification codes other than zero; BN_CLICKED
        // is zero, so only clicks are kept. Enter, Escape and the close box count as clicks on
        // IDOK or IDCANCEL here.
        if (HIWORD(wparam) == BN_CLICKED) s.commands.emplace_back(LOWORD(wparam), HIWORD(wparam));
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) EndDialog(hwnd, LOWORD(wparam));
        return TRUE;
    case WM_CTLCOLORDLG:
        // For the WM_CTLCOLOR messages the return value is the brush itself, not a sign that the
        // message was handled.
        return reinterpret_cast<INT_PTR>(s.dialog_brush);
    case WM_CTLCOLORSTATIC:
        // Without this the text would be drawn on the device context's own background colour and
        // cover the brush behind the letters.
        SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
        return reinterpret_cast<INT_PTR>(s.static_brush);
    case WM_DRAWITEM: {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
        s.draw_states.push_back(dis->itemState);
        // One plain colour for each state, so that a single pixel tells a pressed button (black)
        // from a released one.
        HBRUSH face =
            CreateSolidBrush((dis->itemState & ODS_SELECTED) ? RGB(0, 0, 0) : RGB(50, 60, 70));
        FillRect(dis->hDC, &dis->rcItem, face);
        DeleteObject(face);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

class Dialog : public HeadlessTest {
protected:
    Script script;
    void SetUp() override {
        // The override replaces the base version, so it has to call it: that is what puts a fresh
        // headless display in place.
        HeadlessTest::SetUp();
        g_script = &script;
    }
    // Blocks until the dialog ends and returns the value given to EndDialog, be it a button's id
    // or a number of the test's own such as 42.
    INT_PTR run() {
        return DialogBoxIndirectParamA(nullptr, &kDialog, nullptr, scripted_dialog, 0);
    }
    static std::string text_of(HWND dialog, int id) {
        char buffer[64];
        // Holds 63 characters and the terminator; a longer text would come back cut.
        GetDlgItemTextA(dialog, id, buffer, sizeof(buffer));
        return buffer;
    }
    // The second position is the one after the last selected character: (0, 1) means that the
    // single "0" of the number field is selected.
    static std::pair<DWORD, DWORD> selection(HWND dialog, int id) {
        DWORD from = 0, to = 0;
        SendDlgItemMessageA(dialog, id, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                            reinterpret_cast<LPARAM>(&to));
        return {from, to};
    }
};

} // namespace

TEST_F(Dialog, TypingAndTabOrder) {
    std::vector<int> focus;
    // Takes a window it does not use so that it can stand in the list as a step of its own.
    auto note_focus = [&](HWND) { focus.push_back(GetDlgCtrlID(GetFocus())); };
    auto tab = [](HWND d) { input::press(d, VK_TAB); };
    script.steps = {
        note_focus,
        [](HWND d) { input::text(d, "Za\xBF\xF3\xB3\xE6"); }, // "Zażółć" in Windows-1250
        [](HWND d) {
            EXPECT_EQ(text_of(d, kText), "Za\xBF\xF3\xB3\xE6");
            // Backspace takes away the last letter, one byte in Windows-1250, and the "x" typed
            // after it stands in its place.
            input::press(d, VK_BACK);
            input::text(d, "x");
        },
        [&](HWND d) {
            EXPECT_EQ(text_of(d, kText), "Za\xBF\xF3\xB3x");
            tab(d);
        },
        [&](HWND d) {
            note_focus(d);
            // Tab selects the whole field, so typing replaces it.
            EXPECT_EQ(selection(d, kNumber), std::make_pair(DWORD(0), DWORD(1)));
            input::text(d, "8080");
        },
        [&](HWND d) {
            EXPECT_EQ(text_of(d, kNumber), "8080");
            // Shift is held only around this Tab, which goes back from the number to the text
            // field; left down, it would turn the later Tabs backwards too.
            input::key(d, VK_SHIFT, true);
            tab(d);
            input::key(d, VK_SHIFT, false);
        },
        note_focus,
        tab,
        tab,
        note_focus,
        tab,
        note_focus,
        tab,
        note_focus,
        tab,
        note_focus,
        [](HWND d) { input::press(d, VK_RETURN); },
    };
    EXPECT_EQ(run(), IDOK);
    // The third entry comes from Shift+Tab. The two Tabs after it pass the number field unnoted
    // and reach the owner-drawn button, and the last entry shows that Tab wraps from Cancel to the
    // first field.
    EXPECT_EQ(focus, (std::vector<int>{kText, kNumber, kText, kOwnerDrawn, IDOK, IDCANCEL, kText}));
}

// A display whose clipboard holds two lines and whose primary selection a number.
class ClipboardDisplay : public plat::user::HeadlessDisplay {
public:
    std::string clipboard_text(bool primary) override {
        return primary ? "3128" : "proxy.example\r\nsecond line";
    }
};

// Ctrl+V and Shift+Insert paste the clipboard's first line where the caret is; a number
// field refuses what is not a number; the middle button pastes the primary selection where
// it clicks.
TEST_F(Dialog, PasteTakesTheClipboardAndTheMiddleButtonTheSelection) {
    // Takes the place of the display from SetUp, and must do so before run() opens the dialog.
    plat::user::set_display(std::make_unique<ClipboardDisplay>());
    auto ctrl_v = [](HWND d) {
        input::key(d, VK_CONTROL, true);
        input::press(d, 'V');
        input::key(d, VK_CONTROL, false);
    };
    script.steps = {
        ctrl_v,
        [](HWND d) {
            EXPECT_EQ(text_of(d, kText), "proxy.example");
            input::key(d, VK_SHIFT, true);
            input::press(d, VK_INSERT);
            input::key(d, VK_SHIFT, false);
        },
        [](HWND d) {
            EXPECT_EQ(text_of(d, kText), "proxy.exampleproxy.example");
            input::press(d, VK_INSERT); // without Shift: nothing
            input::press(d, 'V');       // without Ctrl: nothing (letters come as text)
            input::press(d, VK_TAB);
        },
        ctrl_v,
        [](HWND d) {
            EXPECT_EQ(text_of(d, kText), "proxy.exampleproxy.example");
            // The refused paste changes nothing: the "0" that Tab had selected is not deleted
            // either.
            EXPECT_EQ(text_of(d, kNumber), "0");
            RECT field;
            GetWindowRect(GetDlgItem(d, kNumber), &field);
            // Near the right edge and past the only digit, so the caret lands behind the "0": the
            // paste gives "03128", not "31280".
            POINT right_end{field.right - 4, (field.top + field.bottom) / 2};
            ScreenToClient(d, &right_end);
            input::middle_click(d, right_end.x, right_end.y);
        },
        [](HWND d) {
            EXPECT_EQ(text_of(d, kNumber), "03128");
            input::press(d, VK_ESCAPE);
        },
    };
    EXPECT_EQ(run(), IDCANCEL);
}

TEST_F(Dialog, EnterEscapeAndTheCloseBox) {
    struct Case {
        std::function<void(HWND)> focus_and_act;
        INT_PTR result;
    } cases[] = {
        // Enter goes to the default button unless a push button has the focus; an owner-drawn
        // button is no push button to the dialog manager.
        {[](HWND d) { input::press(d, VK_RETURN); }, IDOK},
        {[](HWND d) {
             SetFocus(GetDlgItem(d, kOwnerDrawn));
             input::press(d, VK_RETURN);
         },
         IDOK},
        {[](HWND d) {
             SetFocus(GetDlgItem(d, IDCANCEL));
             input::press(d, VK_RETURN);
         },
         IDCANCEL},
        {[](HWND d) { input::press(d, VK_ESCAPE); }, IDCANCEL},
        {[](HWND d) { input::close(d); }, IDCANCEL},
    };
    for (auto& c : cases) {
        script = Script{};
        script.steps = {c.focus_and_act};
        EXPECT_EQ(run(), c.result);
        // However the dialog is ended, it must send its command exactly once; the count is also
        // checked before the first element is read.
        ASSERT_EQ(script.commands.size(), 1u);
        EXPECT_EQ(script.commands[0], std::make_pair(int(c.result), int(BN_CLICKED)));
    }
}

TEST_F(Dialog, OwnerDrawnButtonStatesAndClick) {
    script.steps = {
        [](HWND d) {
            SetFocus(GetDlgItem(d, kOwnerDrawn));
            RECT r;
            GetWindowRect(GetDlgItem(d, kOwnerDrawn), &r);
            POINT p{r.left + 5, r.top + 5};
            ScreenToClient(d, &p);
            // Press and release are separate steps, so that the pressed look is painted in between
            // and the next step can read its pixel.
            input::mouse_button(d, p.x, p.y, true);
        },
        [](HWND d) { EXPECT_EQ(pixel(GetDlgItem(d, kOwnerDrawn), 2, 2), RGB(0, 0, 0)); },
        [](HWND d) {
            RECT r;
            GetWindowRect(GetDlgItem(d, kOwnerDrawn), &r);
            POINT p{r.left + 5, r.top + 5};
            ScreenToClient(d, &p);
            input::mouse_button(d, p.x, p.y, false);
        },
        [](HWND d) { EnableWindow(GetDlgItem(d, kOwnerDrawn), FALSE); },
        [](HWND d) { EndDialog(d, 42); },
    };
    EXPECT_EQ(run(), 42);
    // The last three drawings are pressed, released and disabled, and at least one came before
    // them. Counting from the end leaves open how many earlier redraws there were, such as one for
    // the focus.
    ASSERT_GE(script.draw_states.size(), 4u);
    const auto n = script.draw_states.size();
    EXPECT_EQ(script.draw_states[n - 3], UINT(ODS_FOCUS | ODS_SELECTED));
    EXPECT_EQ(script.draw_states[n - 2], UINT(ODS_FOCUS));
    EXPECT_EQ(script.draw_states[n - 1], UINT(ODS_DISABLED)); // it lost the focus too
    EXPECT_EQ(script.commands, (std::vector<std::pair<int, int>>{{kOwnerDrawn, BN_CLICKED}}));
}

TEST_F(Dialog, ControlColoursAndPaintingInPixels) {
    script.steps = {
        [](HWND d) {
            // Position 100 in a range of 0 to 200 fills half of the bar, which the pixels on both
            // sides of its middle show in the next step.
            SendDlgItemMessageA(d, kProgress, PBM_SETRANGE32, 0, 200);
            SendDlgItemMessageA(d, kProgress, PBM_SETPOS, 100, 0);
        },
        [](HWND d) {
            EXPECT_EQ(pixel(d, 1, 1), kDialogColor);                       // WM_CTLCOLORDLG
            EXPECT_EQ(pixel(GetDlgItem(d, kLabel), 80, 12), kStaticColor); // WM_CTLCOLORSTATIC
            EXPECT_EQ(pixel(GetDlgItem(d, kOwnerDrawn), 1, 1), RGB(50, 60, 70));
            HWND bar = GetDlgItem(d, kProgress);
            RECT r;
            GetClientRect(bar, &r);
            EXPECT_EQ(pixel(bar, 2, 4), GetSysColor(COLOR_HIGHLIGHT));
            EXPECT_EQ(pixel(bar, r.right / 2 - 2, 4), GetSysColor(COLOR_HIGHLIGHT));
            EXPECT_EQ(pixel(bar, r.right / 2 + 2, 4), GetSysColor(COLOR_BTNFACE));
            PBRANGE range;
            // With TRUE the return value is the low limit, 0 here; the high one is read from the
            // structure.
            EXPECT_EQ(SendDlgItemMessageA(d, kProgress, PBM_GETRANGE, TRUE,
                                          reinterpret_cast<LPARAM>(&range)),
                      0);
            EXPECT_EQ(range.iHigh, 200);
            EXPECT_EQ(SendDlgItemMessageA(d, kProgress, PBM_GETPOS, 0, 0), 100);
            EndDialog(d, IDOK);
        },
    };
    EXPECT_EQ(run(), IDOK);
}

TEST_F(Dialog, ModalLoopKeepsOtherWindowsTimersAlive) {
    int other_ticks = 0;
    // A timer procedure is a plain function pointer, so its lambda cannot capture the counter and
    // reaches it through a static pointer.
    static int* ticks = nullptr;
    ticks = &other_ticks;
    const UINT_PTR other = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++*ticks; });
    // Five steps at 10 ms each leave the other timer, which has the same period, time for about
    // five ticks; asking for three allows for delays.
    script.steps = {[](HWND) {}, [](HWND) {}, [](HWND) {}, [](HWND) {},
                    [](HWND d) { EndDialog(d, 7); }};
    EXPECT_EQ(run(), 7);
    // The counter is a local variable, so the timer must be gone before the test returns, or a
    // later tick would write through a dead pointer.
    KillTimer(nullptr, other);
    EXPECT_GE(other_ticks, 3);
}
