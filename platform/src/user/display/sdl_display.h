// The SDL2 display backend: every top-level window is an SDL window showing its back buffer;
// SDL's keyboard, text, mouse and close events become window messages.
#pragma once

#include "user/display/display.h"

#include <memory>

namespace plat::user {

class SdlDisplay : public Display {
public:
    // The backend when SDL can open a display, else null.
    static std::unique_ptr<Display> open();
};

} // namespace plat::user
