#include "user/display/unattended_display.h"

#include "user/display/window_view.h"

namespace plat::user {

namespace {

class AnsweredAtOnce : public DialogForm {
public:
    // The answer comes from the modal loop, after what the dialog's start left queued.
    explicit AnsweredAtOnce(HWND dialog) : DialogForm(dialog) { wake(); }

private:
    void on_wake() override {
        if (press(VK_RETURN)) cancel();
    }
};

} // namespace

std::unique_ptr<DialogForm> UnattendedDisplay::modal_form(HWND dialog) {
    if (shows_progress(dialog)) return nullptr;
    return std::make_unique<AnsweredAtOnce>(dialog);
}

} // namespace plat::user
