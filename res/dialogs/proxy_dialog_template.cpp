// Dialog template 138: the proxy settings dialog. Its texts are Polish only, in Windows-1250.
#include "res/resource_ids.h"
#include "win32/dialog.h"

#include <iterator>

namespace {

// WS_GROUP starts a new arrow-key group at each label. The note's group therefore also holds the
// two buttons after it, and the arrow keys move between them.
constexpr DWORD kLabel = SS_LEFT | WS_GROUP | WS_VISIBLE;
// ES_AUTOHSCROLL lets a host name or password run past the visible width; without it typing stops
// at the box's edge.
constexpr DWORD kField = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
// The button type is a single value, so an owner-drawn button cannot be a default push button as
// well. Enter reaches OnNext through the IDOK number, not through a style.
constexpr DWORD kButton = BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE;

// OnInitDialog attaches m_frames[0] to this item by its number, so the row must keep
// IDC_PROXY_GROUP.
constexpr DWORD kGroup = BS_GROUPBOX | WS_VISIBLE;
// The mask affects the display only; DDX_Text still reads the characters as typed.
constexpr DWORD kSecret = kField | ES_PASSWORD;

// clang-format off
// "If you use no proxy server, press Next."
constexpr const char* kNote =
    "Uwaga: Je\x9C" "li nie korzystasz z serwera proxy, naci\x9C" "nij przycisk Dalej.";

// Row order is also the Tab order: address, port, user, password, Cancel, Next. Moving a row
// changes the keyboard path even when its coordinates stay the same.
const DLGITEMTEMPLATEDATA kItems[] = {
    // class   id                  text                   style    ex  x    y    cx   cy   image
    {"BUTTON", IDC_PROXY_GROUP,    "Ustawienia proxy",    kGroup,  0,  8,   7,   308, 108, 0},
    {"STATIC", IDC_ADDRESS_LABEL,  "Adres :",             kLabel,  0,  19,  32,  63,  11,  0},
    {"EDIT",   IDC_ADDRESS,        "",                    kField,  0,  87,  30,  101, 14,  0},
    {"STATIC", IDC_PORT_LABEL,     "Port :",              kLabel,  0,  195, 32,  30,  11,  0},
    {"EDIT",   IDC_PORT,           "",                    kField,  0,  229, 30,  74,  14,  0},
    {"STATIC", IDC_USER_LABEL,     "U\xBF" "ytkownik :",   kLabel,  0,  19,  56,  64,  11,  0},
    {"EDIT",   IDC_USER,           "",                    kField,  0,  87,  52,  101, 14,  0},
    {"STATIC", IDC_PASSWORD_LABEL, "Has\xB3" "o :",        kLabel,  0,  19,  71,  64,  11,  0},
    {"EDIT",   IDC_PASSWORD,       "",                    kSecret, 0,  87,  69,  101, 14,  0},
    {"STATIC", IDC_PROXY_NOTE,     kNote,                 kLabel,  0,  20,  96,  287, 11,  0},
    {"BUTTON", IDCANCEL,           "Anuluj",              kButton, 0,  8,   124, 50,  14,  0},
    {"BUTTON", IDOK,               "Dalej >",             kButton, 0,  168, 124, 148, 14,  0},
};
// clang-format on

const DLGTEMPLATEDATA kDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                 0,
                                 0,
                                 0,
                                 324,
                                 145,
                                 "TovoLiteGuard",
                                 "MS Shell Dlg",
                                 8,
                                 kItems,
                                 std::size(kItems)};

// CDlgWebSettings asks for its template by this same number, so the registration has to run before
// such a dialog is opened.
const BOOL kRegistered = RegisterResource(RT_DIALOG, IDD_WEB_SETTINGS, &kDialog, sizeof kDialog);

} // namespace
