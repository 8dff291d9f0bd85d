// Windows of the updater on an X display, found and handled as a user and a window manager
// would: by title through xdotool, and the close box's request (WM_DELETE_WINDOW), which a
// bare Xvfb has no window manager to send.
#pragma once

#include <string>
#include <vector>

namespace tlg::test {

struct XWindow {
    std::string id; // decimal X window id; empty when none was found
    int x = 0, y = 0, width = 0, height = 0;
};

// Waits up to timeoutMs for a mapped window whose whole title is `title`; with its place.
XWindow WaitForWindow(const std::string& display, const std::string& title, int timeoutMs);
// Runs xdotool on the display with these arguments; true when it succeeded.
bool Xdotool(const std::string& display, const std::vector<std::string>& arguments);
// The decimal id of the window that has the keyboard focus; empty when xdotool failed.
std::string FocusedWindow(const std::string& display);
// What xprop says of one property of the window ("WM_CLASS(STRING) = ..."); empty when it
// failed.
std::string XProperty(const std::string& display, const std::string& windowId,
                      const std::string& property);
// The same of one property of the root window.
std::string XRootProperty(const std::string& display, const std::string& property);
// Runs xclip on the display with these arguments; its output, empty when it failed.
std::string Xclip(const std::string& display, const std::vector<std::string>& arguments);
// A decimal window id as xprop writes ids ("0x200004").
std::string HexId(const std::string& windowId);
// Sends the window the request a window manager sends when its close box is clicked.
bool RequestClose(const std::string& display, const std::string& windowId);

} // namespace tlg::test
