// No display and no terminal (a timer unit, a script): windows are drawn off-screen, message
// boxes print on standard error and take their default button, and a modal dialog that is a
// form (one without progress bars) ends at once as its default push button would: the dialog
// manager's Enter, with its fields as they stand. A dialog that refuses to end so is
// cancelled, so nothing ever waits for an answer that cannot come. A dialog with progress
// bars shows a process that runs on its own and keeps running.
#pragma once

#include "user/display/headless_display.h"

namespace plat::user {

class UnattendedDisplay : public HeadlessDisplay {
public:
    const char* name() const override { return "unattended"; }
    std::unique_ptr<DialogForm> modal_form(HWND dialog) override;
};

} // namespace plat::user
