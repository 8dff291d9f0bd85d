// No display, but a terminal (standard input and standard error): windows are drawn
// off-screen as by the headless backend and seen on the terminal in words.
// - A window with progress bars is a block of lines redrawn in place: its texts, its bars
//   with their percentages, and the line of the HTTP body in progress with its rate and the
//   time left (status_block.h, transfer_line.h). The block's last drawing is the window's
//   state as it closes, so what a window sets on its way out (a dialog's last tick, after
//   it has already been hidden) still shows, unless a run ended before: then the block's
//   last drawing is the run's end (Terminal::end_block).
// - A modal dialog without progress bars is a form asked on the terminal (terminal_dialog.h).
// - A message box asks for its buttons (terminal_message_box.h).
#pragma once

#include "user/display/headless_display.h"
#include "user/display/terminal/terminal.h"
#include "user/display/terminal/transfer_line.h"

#include <mutex>

namespace plat::user::terminal {

class TerminalDisplay : public HeadlessDisplay {
public:
    explicit TerminalDisplay(Terminal& terminal) : terminal_(terminal) {}

    const char* name() const override { return "terminal"; }
    void present(Window& top) override;
    void window_closing(Window& top) override;
    void window_destroyed(Window& top) override;
    void record_line(const std::string& line) override;
    void run_ended(const std::string& how, bool complete) override;
    int message_box(HWND owner, const char* text, const char* caption, UINT type) override;
    std::unique_ptr<DialogForm> modal_form(HWND dialog) override;

private:
    Terminal& terminal_;
    std::mutex rate_mutex_;
    RateMeter rate_;
};

} // namespace plat::user::terminal
