/*
 * Keeps the colours of the red skin in one table and answers lookups from it. Painters call
 * GetColor through g_pColorScheme, which indexes the table behind g_pActiveColors.
 */
#include "skin/color_scheme.h"

namespace {

// The red skin. Entries that no painter reads hold the neighbouring shades of the same skin.
constexpr COLORREF kActiveColors[kSchemeColorCount] = {
    RGB(255, 255, 255), RGB(240, 240, 240), RGB(203, 208, 222), RGB(255, 244, 244),
    RGB(255, 250, 250), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
    RGB(0, 0, 0),       RGB(255, 224, 224), RGB(240, 128, 128), RGB(224, 0, 0),
    RGB(255, 192, 192), RGB(192, 0, 0),     RGB(255, 160, 160), RGB(160, 0, 0),
    RGB(255, 208, 208), RGB(255, 235, 235), RGB(32, 24, 24),    RGB(96, 72, 72),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(228, 231, 238), RGB(243, 244, 246),
    RGB(116, 116, 116), RGB(253, 253, 253), RGB(181, 181, 181), RGB(228, 229, 230),
    RGB(60, 60, 60),    RGB(245, 245, 245), RGB(203, 208, 222), RGB(165, 165, 154),
    RGB(100, 100, 100), RGB(200, 200, 200), RGB(220, 220, 220),
};

CCSManager g_colorSchemeManager;

} // namespace

COLORREF CCSManager::GetColor(int index) {
    // Index 11, for example, gives RGB(224, 0, 0), the start of the progress bar's gradient.
    return g_pActiveColors[index];
}

// Both pointers are initialised from constant addresses, so static constructors in other files can
// already use them.
CCS* const g_pColorScheme = &g_colorSchemeManager;
const COLORREF* const g_pActiveColors = kActiveColors;
