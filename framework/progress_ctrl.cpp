/*
 * Reads the bar's limits in one message, which fills a PBRANGE passed by address.
 */
#include "framework/progress_ctrl.h"

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
    PBRANGE range{0, 0};
    SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    nLower = range.iLow;
    nUpper = range.iHigh;
}
