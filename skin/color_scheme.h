// The skin's colour table and the scheme object through which painters read it.
#pragma once

#include "win32/base.h"

// Reads a colour of the active skin by its index.
class CCS {
public:
    virtual COLORREF GetColor(int index) = 0;

protected:
    ~CCS() = default;
};

// Answers from the active colour table. Indices are the painters' own constants (0 to 34),
// so no bounds check is made.
class CCSManager : public CCS {
public:
    COLORREF GetColor(int index) override;
};

// Indices of the colours that the progress bar reads.
constexpr int kColorBarBackground = 3;
constexpr int kColorBarGradientStart = 11;
constexpr int kColorBarGradientEnd = 12;
constexpr int kColorBarFrameLight = 17;
constexpr int kColorBarFrameDark = 18;
constexpr int kSchemeColorCount = 35;

extern CCS* const g_pColorScheme;
extern const COLORREF* const g_pActiveColors;
