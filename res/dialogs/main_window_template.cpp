// Dialog template 102: the main update window. The texts are the Polish ones the window
// replaces with catalog texts when it starts.
#include "res/resource_ids.h"
#include "win32/dialog.h"

#include <iterator>

namespace {

// SS_LEFT wraps at the item's right edge, and both captions are only 9 units high, room for one
// line of the 8-point font. A longer text put in later loses whatever wraps to a second line.
constexpr DWORD kText = SS_LEFT | WS_GROUP | WS_VISIBLE;
constexpr DWORD kPicture = SS_BITMAP | WS_VISIBLE;
// Both bars start at x 11 and are 403 units wide, so they end at 414, inside the group box, which
// ends at 3 + 421 = 424.
constexpr DWORD kBar = WS_BORDER | WS_VISIBLE;
constexpr DWORD kGroup = BS_GROUPBOX | WS_VISIBLE;
// An owner-drawn button does not paint itself, so the window needs a class such as CColorButton
// behind it. This is the only style here with WS_TABSTOP, which makes the stop button the one item
// Tab can reach.
constexpr DWORD kButton = BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE;

// clang-format off
const DLGITEMTEMPLATEDATA kItems[] = {
    // class             id                    text               style      ex  x    y    cx   cy  image
    {"STATIC",            IDC_BANNER,           "",                kPicture,  0,  3,   3,   471, 45, IDB_BANNER},
    {"BUTTON",            IDC_PROGRESS_GROUP,   "Aktualizacja",    kGroup,    0,  3,   51,  421, 90, 0},
    {"STATIC",            IDC_STATUS,           "Aktualizacja...", kText,     0,  12,  72,  284, 9,  0},
    {"msctls_progress32", IDC_PROGRESS_FILE,    "",                kBar,      0,  11,  83,  403, 7,  0},
    {"STATIC",            IDC_OVERALL_LABEL,    "Aktualizacja...", kText,     0,  13,  95,  284, 9,  0},
    {"msctls_progress32", IDC_PROGRESS_OVERALL, "",                kBar,      0,  11,  105, 403, 7,  0},
    {"STATIC",            -1,                   "",                kPicture,  0,  11,  123, 98,  12, IDB_MARK},
    {"BUTTON",            IDC_STOP,             "Przerwij",        kButton,   0,  337, 120, 78,  15, 0},
};
// clang-format on

const DLGTEMPLATEDATA kDialog = {WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                     DS_MODALFRAME | DS_SETFONT,
                                 0,
                                 0,
                                 0,
                                 427,
                                 144,
                                 "Aktualizacja TovoLiteGuard",
                                 "MS Shell Dlg",
                                 8,
                                 kItems,
                                 std::size(kItems)};

// The call is wanted for its side effect during static initialization. The size covers the header
// structure alone, whose pointer leads to kItems, so both must keep static storage.
const BOOL kRegistered =
    RegisterResource(RT_DIALOG, IDD_TOVOLITEGUARDUPDATER_DIALOG, &kDialog, sizeof kDialog);

} // namespace
