// The frame styles a dialog sets in a frame's m_nStyle, and the colour schemes of m_nScheme.
// The numbers are the fields' stored values: each name stands for its number, never for a
// new one.
#pragma once

enum : int {
    kFrameEtchedPanel = 1,       // etched panel on m_clrFill with title band and separator
    kFrameGroupBox = 2,          // light frame through the caption's middle
    kFrameTiledPicture = 3,      // m_dib tiled, caption at the left or right end
    kFrameTitledPanel = 4,       // flat panel with a framed title bar
    kFrameShadowedCaption = 5,   // red caption with a grey shadow
    kFrameGreyRamp = 6,          // horizontal ramp from black to light grey
    kFrameBlackCaption = 7,      // black caption
    kFrameFilledArea = 8,        // area filled with m_clrFill
    kFrameFramedArea = 9,        // as kFrameFilledArea with a grey frame
    kFrameGradientBar = 10,      // vertical blue gradient, cached
    kFrameOverlay = 11,          // transparent picture over a kFrameGradientBar host
    kFrameLightEtchedPanel = 12, // etched panel on m_clrFillLight, band only with a caption
    kFrameGradientPanel = 13,    // etched panel with a gradient interior and three texts
    kFrameOutlinedCaption = 14,  // centred outlined caption
    kFrameBanner = 15,           // picture fitted to the width by stretching one column
};

// Colour schemes of the etched styles; any other value is red.
enum : int {
    kFrameSchemeGrey = 1,
    kFrameSchemeBlue = 2,
};
