#include "user/display/display.h"

#include "user/display/headless_display.h"
#include "user/display/message_box_log.h"
#include "user/display/message_box_window.h"
#include "user/display/sdl_display.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plat::user {

namespace {

std::mutex g_display_mutex;
std::unique_ptr<Display> g_display;

// A program with windows shows its message boxes the way its display can: the display is
// chosen at the first box if no window chose it before.
const bool g_message_boxes_follow_the_display =
    (plat::ui::set_message_box_presenter(display_message_box), true);

std::unique_ptr<Display> choose_display() {
    const char* forced = std::getenv("TLG_DISPLAY");
    if (!(forced && std::strcmp(forced, "headless") == 0))
        if (auto sdl = SdlDisplay::open()) return sdl;
    return std::make_unique<HeadlessDisplay>();
}

} // namespace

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
