// CStaticFrameLikeWeb: takes over the painting of a group box or static control of a dialog
// and paints a decorative panel in one of fifteen numbered styles in its place. The frame's
// settings are its public fields (FrameFields); it only paints, and its caption is its
// window text, read at every paint.
#pragma once

#include "frames/frame_fields.h"
#include "frames/frame_painter.h"
#include "framework/afx_gdi.h"
#include "framework/afxwin.h"

class CStaticFrameLikeWeb : public CStatic, public FrameFields {
    DECLARE_DYNAMIC(CStaticFrameLikeWeb)

public:
    CStaticFrameLikeWeb() = default;
    ~CStaticFrameLikeWeb() override = default;

    // Creates the caption font and gives the control SS_REALSIZECONTROL.
    void PreSubclassWindow() override;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

    DECLARE_MESSAGE_MAP()

private:
    std::optional<ListedSibling> DescribeSibling(CWnd* parent, UINT id) const;
    FrameHost FindHost(CWnd* parent) const;
};
