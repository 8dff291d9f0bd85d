// CMyProgressCtrl: the standard progress bar, which keeps range and position, painted in
// the skin: pale background, red-to-pink gradient fill with a light and dark frame.
#pragma once

#include "framework/afx_gdi.h"
#include "framework/afxwin.h"

class CMyProgressCtrl : public CProgressCtrl {
public:
    ~CMyProgressCtrl() override = default;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

    DECLARE_MESSAGE_MAP()
};
