// The display backend with no screen: windows are drawn into their back buffers only, and
// their input comes from the program itself or from a test (user/input.h). Message boxes
// print on standard error and take their default button. Tests use it as it is; the
// terminal and unattended backends build on it.
#pragma once

#include "user/display/display.h"

namespace plat::user {

class HeadlessDisplay : public Display {
public:
    const char* name() const override { return "headless"; }
};

} // namespace plat::user
