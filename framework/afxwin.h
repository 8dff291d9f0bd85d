// The framework's classes in one include, for the program's user-interface code.
#pragma once

#include "framework/afx_gdi.h"
#include "framework/button.h"
#include "framework/client_dc.h"
#include "framework/cstring.h"
#include "framework/dialog.h"
#include "framework/paint_dc.h"
#include "framework/progress_ctrl.h"
#include "framework/static_control.h"
#include "framework/win_app.h"
#include "framework/win_thread.h"
#include "framework/wnd.h"
