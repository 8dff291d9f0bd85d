/*
 * Sends WM_TIMER to the derived handler; other messages fall through to the base dialog's map.
 */
#include "tests/app/watched_window.h"

namespace tlg::test {

BEGIN_MESSAGE_MAP(WatchedWindow, CTovoLiteGuardUpdaterDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace tlg::test
