#include "user/display/display.h"

#include "showing_start.h"
#include "user/dialog_state.h"
#include "user/display/message_box_log.h"
#include "user/display/sdl_display.h"
#include "user/display/terminal/terminal_display.h"
#include "user/display/unattended_display.h"
#include "user/thread_queue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plat::user {

namespace {

std::mutex g_display_mutex;
std::unique_ptr<Display> g_display;

// A program with windows shows its message boxes the way its display can: the display is
// chosen at the first box if no window chose it before.
int display_message_box(HWND owner, const char* text, const char* caption, UINT type) {
    return display().message_box(owner, text, caption, type);
}
const bool g_message_boxes_follow_the_display =
    (plat::ui::set_message_box_presenter(display_message_box), true);

std::unique_ptr<Display> open_display() {
    const char* forced = std::getenv("TLG_DISPLAY");
    if (!(forced && std::strcmp(forced, "headless") == 0))
        if (auto sdl = SdlDisplay::open()) return sdl;
    if (terminal::Terminal* console = terminal::Terminal::of_process())
        return std::make_unique<terminal::TerminalDisplay>(*console);
    return std::make_unique<UnattendedDisplay>();
}

std::unique_ptr<Display> choose_display() {
    std::unique_ptr<Display> chosen = open_display();
    // SDL's backend announces the opening once its libraries are in; a display that loads
    // none (a terminal, or none at all) opens now. Work registered for it runs only once.
    ShowingStart::process().announce(ShowingMoment::opening_display);
    ThreadQueue::at_first_idle([] { ShowingStart::process().announce(ShowingMoment::first_idle); });
    return chosen;
}

} // namespace

bool DialogForm::take(const MSG& msg) {
    // The wake-up is a WM_NULL that names the form; any other WM_NULL is the dialog's.
    if (msg.hwnd != dialog_ || msg.message != WM_NULL ||
        msg.lParam != reinterpret_cast<LPARAM>(this))
        return false;
    on_wake();
    return true;
}

void DialogForm::wake() {
    PostMessageA(dialog_, WM_NULL, 0, reinterpret_cast<LPARAM>(this));
}

bool DialogForm::press(WPARAM virtual_key) {
    press_dialog_key(dialog_, virtual_key);
    return dialog_is_open(dialog_);
}

void DialogForm::cancel() {
    if (press(VK_ESCAPE)) EndDialog(dialog_, IDCANCEL);
}

void Display::record_line(const std::string& line) {
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int Display::message_box(HWND owner, const char* text, const char* caption, UINT type) {
    return plat::ui::headless_message_box(owner, text, caption, type);
}

Display& display() {
    std::lock_guard lock(g_display_mutex);
    if (!g_display) g_display = choose_display();
    return *g_display;
}

void set_display(std::unique_ptr<Display> backend) {
    std::lock_guard lock(g_display_mutex);
    g_display = std::move(backend);
}

} // namespace plat::user

void ShowRecordLine(LPCSTR line) {
    plat::user::display().record_line(line ? line : "");
}

void ShowRunEnd(LPCSTR how, BOOL complete) {
    plat::user::display().run_ended(how ? how : "", complete != FALSE);
}
