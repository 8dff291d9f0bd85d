/*
 * Paints the progress bar in the skin from the range and position that the standard control keeps.
 */
#include "skin/my_progress_ctrl.h"

#include "skin/memory_dc.h"
#include "skin/progress_painter.h"

BEGIN_MESSAGE_MAP(CMyProgressCtrl, CProgressCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CMyProgressCtrl::OnPaint() {
    CPaintDC dc(this);
    // Declared after dc and so destroyed before it: the finished picture is copied while the paint
    // context is still open.
    CMemoryDC memory(&dc, nullptr);
    RECT client;
    GetClientRect(&client);
    int lower = 0, upper = 0;
    GetRange(lower, upper);
    const int position = static_cast<int>(SendMessage(PBM_GETPOS));
    const bool vertical = (GetStyle() & PBS_VERTICAL) != 0;
    PaintProgressBar(memory.GetSafeHdc(), client,
                     ProgressFillRect(client, lower, upper, position, vertical));
}

// Every paint covers the whole bar.
BOOL CMyProgressCtrl::OnEraseBkgnd(CDC*) {
    return TRUE;
}
