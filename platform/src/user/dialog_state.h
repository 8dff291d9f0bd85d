// What the dialog class keeps per dialog.
#pragma once

#include "user/window.h"
#include "win32/dialog.h"

namespace plat::user {

struct DialogState : ClassData {
    DLGPROC proc = nullptr;
    HFONT font = nullptr;
    bool owns_font = false;
    HWND saved_focus = nullptr; // the control that gets the focus back on activation
    WORD default_id = 0;        // 0: none set (Enter then means IDOK)
    bool ended = false;
    INT_PTR result = 0;
    ~DialogState() override;
};

// What CreateDialogIndirectParamA hands to the dialog window's WM_CREATE.
struct DialogCreation {
    DLGPROC proc;
};

DialogState* dialog_state(HWND dialog);
// Whether the dialog exists and has not been ended.
bool dialog_is_open(HWND dialog);
// A key pressed where the dialog's focus is, taken as the modal loop takes it: the dialog
// manager's keys (Tab, Enter, Escape) act at once.
void press_dialog_key(HWND dialog, WPARAM virtual_key);

} // namespace plat::user
