// With no display and no terminal, a modal form ends at once as the dialog manager's Enter
// would end it; a form that refuses is cancelled; a window with progress bars runs its course.
#include "user/display/display.h"
#include "user/display/unattended_display.h"
#include "win32/controls.h"
#include "win32/dialog.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct Policy {
    std::set<int> ends_on; // the commands that end the dialog (with their own id)
    int ticks = 0;
};
Policy* g_policy;

INT_PTR CALLBACK form_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SetTimer(dialog, 1, 10, nullptr);
        return TRUE;
    case WM_TIMER: // a window with bars ends itself after a while
        if (++g_policy->ticks > 5) EndDialog(dialog, 7);
        return TRUE;
    case WM_COMMAND:
        if (g_policy->ends_on.count(LOWORD(wparam))) EndDialog(dialog, LOWORD(wparam));
        return TRUE;
    default:
        return FALSE;
    }
}

DLGITEMTEMPLATEDATA edit(int id) {
    return {WC_EDIT, id, "shown", WS_TABSTOP | WS_VISIBLE, 0, 4, 4, 60, 12, 0};
}

} // namespace

TEST(UnattendedDisplay, FormsEndAtOnceAsEnterWouldOrAreCancelled) {
    plat::user::set_display(std::make_unique<plat::user::UnattendedDisplay>());
    const DLGITEMTEMPLATEDATA plain[] = {edit(100)};
    const DLGITEMTEMPLATEDATA with_default[] = {
        edit(100),
        {WC_BUTTON, 5, "Go", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 4, 20, 40, 14, 0}};
    const DLGITEMTEMPLATEDATA with_bar[] = {
        {PROGRESS_CLASSA, 100, "", WS_VISIBLE, 0, 4, 4, 60, 8, 0}};
    struct Case {
        const char* what;
        const DLGITEMTEMPLATEDATA* items;
        UINT count;
        std::set<int> ends_on;
        INT_PTR result;
    };
    const Case cases[] = {
        {"Enter is IDOK", plain, 1, {IDOK, IDCANCEL}, IDOK},
        {"Enter presses the default button", with_default, 2, {5}, 5},
        {"a refused Enter, then Escape", plain, 1, {IDCANCEL}, IDCANCEL},
        {"neither taken: cancelled all the same", plain, 1, {}, IDCANCEL},
        {"a window with bars runs on its own", with_bar, 1, {IDOK, IDCANCEL}, 7},
    };
    for (const Case& c : cases) {
        Policy policy{c.ends_on};
        g_policy = &policy;
        const DLGTEMPLATEDATA dialog = {WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                        0,
                                        0,
                                        0,
                                        100,
                                        50,
                                        "Form",
                                        "MS Shell Dlg",
                                        8,
                                        c.items,
                                        c.count};
        EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &dialog, nullptr, form_proc, 0), c.result)
            << c.what;
    }
    plat::user::set_display(nullptr);
}
