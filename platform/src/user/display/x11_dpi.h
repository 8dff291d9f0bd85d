// The dots per inch of an X display as desktops set them: the Xft.dpi resource (what GNOME,
// KDE and xrdb write for a high-density screen), else the screen's size in pixels and in
// millimetres. libX11 is opened at run time, as SDL opens it (it is loaded by then).
#pragma once

namespace plat::user {

// 0 when the display cannot be asked.
float x11_dpi();

} // namespace plat::user
