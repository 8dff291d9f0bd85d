// The display backend with no screen: windows are drawn into their back buffers only, tests
// read those pixels and drive input; on a terminal, a window's status line and progress bars
// are echoed as one line.
#pragma once

#include "user/display/display.h"

#include <functional>

namespace plat::user {

class HeadlessDisplay : public Display {
public:
    const char* name() const override { return "headless"; }
    void present(Window& top) override;
    void window_destroyed(Window& top) override;
};

// What a presented window shows, in a form a terminal can print: the text last set on one of
// its static text controls, and the positions of its progress bars in percent.
struct WindowStatus {
    std::string status;
    std::vector<int> percents;
};
WindowStatus status_of(Window& top);

// The terminal echo: called with every presented window's status while the process's
// standard error is a terminal. Tests may replace it.
using StatusEcho = std::function<void(HWND, const WindowStatus&)>;
void set_status_echo(StatusEcho echo);

} // namespace plat::user
