/*
 * Puts a window with progress bars on the terminal as lines of text. present() reads the window's
 * controls, feeds the byte count to the rate meter and hands the finished lines to the terminal
 * under the window's handle, which also names the block to release when the window is destroyed.
 * Message boxes and dialogs without bars are passed on to the code that asks questions, over the
 * same terminal.
 */
#include "user/display/terminal/terminal_display.h"

#include "net/transfer_meter.h"
#include "user/display/terminal/status_block.h"
#include "user/display/terminal/terminal_dialog.h"
#include "user/display/terminal/terminal_message_box.h"
#include "user/display/window_view.h"

#include <algorithm>
#include <unistd.h>

namespace plat::user::terminal {

void TerminalDisplay::present(Window& top) {
    const std::vector<ControlView> view = view_of(top.handle);
    // Leaving here comes before the meter is touched, so drawing a window without bars adds no
    // sample to the rate.
    if (std::none_of(view.begin(), view.end(), [](const ControlView& control) {
            return control.kind == ControlKind::progress_bar;
        }))
        return;
    const net::BodyProgress progress = net::body_progress();
    std::optional<double> rate;
    {
        // Adding a sample can drop old ones from the queue that the rate is read from, so both
        // happen under one lock. The drawing below works on the copied rate and needs no lock.
        std::lock_guard lock(rate_mutex_);
        rate_.sample(RateMeter::Clock::now(), progress.received_total);
        rate = rate_.bytes_per_second();
    }
    terminal_.show_block(top.handle,
                         status_lines(view, transfer_parts(progress, rate), terminal_.columns()));
}

void TerminalDisplay::window_closing(Window& top) {
    present(top);
}

void TerminalDisplay::window_destroyed(Window& top) {
    terminal_.release_block(top.handle);
}

// Standard output that is not the terminal (a pipe, a file) takes the line as a script
// expects it; otherwise it goes above the live block.
void TerminalDisplay::record_line(const std::string& line) {
    if (!isatty(STDOUT_FILENO)) {
        Display::record_line(line);
        return;
    }
    terminal_.print_line(line);
}

void TerminalDisplay::run_ended(const std::string& how, bool complete) {
    terminal_.end_block(how, complete);
}

int TerminalDisplay::message_box(HWND, const char* text, const char* caption, UINT type) {
    return ask_message_box(terminal_, text, caption, type);
}

std::unique_ptr<DialogForm> TerminalDisplay::modal_form(HWND dialog) {
    if (shows_progress(dialog)) return nullptr;
    return std::make_unique<TerminalDialog>(terminal_, dialog);
}

} // namespace plat::user::terminal
