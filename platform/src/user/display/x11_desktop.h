// What an X desktop is asked directly, past SDL: the display's dots per inch as desktops set
// them (the Xft.dpi resource that GNOME, KDE and xrdb write for a high-density screen, else
// the screen's size in pixels and in millimetres), and a window's class. libX11 is opened at
// run time, as SDL opens it (it is loaded by then).
#pragma once

namespace plat::user {

// 0 when the display cannot be asked.
float x11_dpi();

// Gives the window (an X Window of the display, a Display*) the class `name`, as window
// managers and taskbars read it (WM_CLASS). Before the window is mapped.
void set_x11_class(void* display, unsigned long window, const char* name);

// Asks the window manager not to give the window the focus when it is next mapped: a user time
// of 0 (_NET_WM_USER_TIME) says that no user action asked for it. Before the window is mapped.
void set_x11_no_focus_on_map(void* display, unsigned long window);

} // namespace plat::user
