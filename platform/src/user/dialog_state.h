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

} // namespace plat::user
