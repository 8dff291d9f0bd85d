// The settings and caches of a decorative frame. The frame control exposes them as its own
// public fields; the style painters read (and for the two caching styles, update) them.
#pragma once

#include "frames/frame_styles.h"
#include "framework/bitmap.h"
#include "framework/font.h"
#include "skin/dibitmap.h"

#include <string>
#include <vector>

struct FrameFields {
    FrameFields() = default;
    FrameFields(const FrameFields&) = delete;
    FrameFields& operator=(const FrameFields&) = delete;

    int m_nStyle = kFrameEtchedPanel;           // frame_styles.h; any other value paints nothing
    int m_nScheme = kFrameSchemeGrey;           // styles 1, 12, 13: 1 grey, 2 blue, other red
    std::string m_strTextLeft;                  // style 13
    std::string m_strTextCenter;                // style 13
    std::string m_strTextRight;                 // style 13
    int m_nSplitColumn = 0;                     // style 15: the picture column that is stretched
    BOOL m_bShadowBox = 0;                      // style 2: light box offset behind the panel
    COLORREF m_clrCaption = RGB(255, 255, 255); // style 3
    COLORREF m_clrOutline = RGB(60, 60, 60);    // style 14
    mutable CDIBitmap m_dib;                    // picture of styles 3, 11, 15
    // Style 10: 1 = draw the gradient and cache it, 0 = draw from the cache, other values
    // draw the gradient without caching it.
    int m_bRebuildGradient = 1;
    CBitmap m_bmpGradient; // style 10's cache; its dimension records its size
    int m_nHostId = 0;     // style 11: control id of the style-10 host, 0 = none
    // Style 11: 1 = compose from the host at the next paint, 0 = repeat the cached composite.
    int m_bCaptureHost = 1;
    CBitmap m_bmpComposite;                   // style 11's cache; its dimension records its size
    bool m_bCaptionRight = false;             // style 3
    bool m_bCaptionShadow = true;             // style 3
    COLORREF m_clrTitle = RGB(103, 109, 113); // style 4
    bool m_bCornerColor = false;              // styles 4, 9, 12, 13, 15
    COLORREF m_clrCorner = RGB(203, 208, 222);
    std::vector<UINT> m_arrExcludeIds;            // siblings whose area the frame leaves unpainted
    CFont m_font;                                 // caption font
    COLORREF m_clrFill = RGB(228, 231, 238);      // styles 1, 2, 8, 9
    COLORREF m_clrFillLight = RGB(243, 244, 246); // styles 4, 12, 13
};
