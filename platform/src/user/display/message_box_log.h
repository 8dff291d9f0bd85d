// What lies behind MessageBoxA: every call is recorded, then shown by the presenter in force.
// The headless presenter is the default; a display backend installs its own. Tests read the
// record and may install a presenter that answers as they need.
#pragma once

#include "win32/base.h"

#include <string>
#include <vector>

namespace plat::ui {

struct MessageBoxCall {
    HWND owner;
    std::string text; // Windows-1250, as passed
    std::string caption;
    UINT type;
    int answer;
};

using MessageBoxPresenter = int (*)(HWND owner, const char* text, const char* caption, UINT type);

// Installs a presenter; null goes back to the headless one. Returns the one it replaces.
MessageBoxPresenter set_message_box_presenter(MessageBoxPresenter presenter);

// Prints to standard error and answers with the default button.
int headless_message_box(HWND owner, const char* text, const char* caption, UINT type);

// The buttons of a message box type, in the order they stand (IDOK, IDYES, ...).
std::vector<int> message_box_buttons(UINT type);
// The button that the type's MB_DEFBUTTONn flag selects among the type's buttons (the first
// when the flag names no button of that set).
int default_button(UINT type);
// A button's label in the system's language, with "&" before the letter that chooses it:
// "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&Yes", "&No" in English.
std::string button_label(int button);
// The label without its mark ("Yes"), and the letter that chooses the button, in lower case.
std::string button_name(int button);
char button_key(int button);

std::vector<MessageBoxCall> message_box_calls();
void clear_message_box_calls();

} // namespace plat::ui
