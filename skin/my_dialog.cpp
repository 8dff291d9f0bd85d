/*
 * Gives a dialog and its child controls the common skin. OnInitDialog walks the children by
 * control ID, hands each the dialog font and uses GetControlKind to pick the push buttons that
 * become colour buttons. From then on OnCtlColor supplies brushes and text colour whenever a
 * control is about to draw. The font, brushes and button objects are members because the windows
 * go on using them after the handlers return.
 */
#include "skin/my_dialog.h"

#include <cctype>
#include <cstring>

namespace {

bool SameClassName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // The loop stops at the end of the shorter name, so this is true only if both ended together;
    // a mere prefix does not match.
    return *a == *b;
}

int ButtonKind(DWORD style) {
    // The low four bits hold the button type. Owner-drawn buttons (0xB) reach the default case and
    // so count as push buttons.
    switch (style & 0xF) {
    case 2:
    case 3:
        return 403; // check box
    case 4:
    case 9:
        return 402; // radio button
    case 5:
    case 6:
        return 404; // three-state check box
    case 7:
        return 425; // group box
    default:
        return kControlKindPushButton;
    }
}

struct ClassKind {
    const char* name;
    int kind;
};

// BUTTON is absent because its kind depends on the style as well as the class name.
constexpr ClassKind kClassKinds[] = {
    {"COMBOBOX", 406},
    {"EDIT", 409},
    {"LISTBOX", 413},
    {"RichEdit20A", 421},
    {"SCROLLBAR", 422},
    {"STATIC", 425},
    {"SysAnimate32", 400},
    {"SysDateTimePick32", 408},
    {"msctls_hotkey32", 411},
    {"SysMonthCal32", 417},
    {"msctls_progress32", 419},
    {"ReBarWindow32", 204},
    {"msctls_statusbar32", 205},
    {"ToolbarWindow32", 206},
    {"tooltips_class32", 429},
    {"msctls_trackbar32", 423},
    {"msctls_updown32", 424},
    {"ComboBoxEx32", 407},
    {"SysHeader32", 410},
    {"SysIPAddress32", 412},
    {"SysListView32", 416},
    {"SysTabControl32", 427},
    {"SysTreeView32", 430},
};

} // namespace

// Returns 0 for a missing window, a failed name query or a class that is not in the table.
int GetControlKind(CWnd* pWnd) {
    if (!pWnd || !::IsWindow(pWnd->m_hWnd)) return 0;
    char name[512];
    if (!::GetClassNameA(pWnd->m_hWnd, name, sizeof name)) return 0;
    if (SameClassName(name, "BUTTON"))
        return ButtonKind(static_cast<DWORD>(::GetWindowLongA(pWnd->m_hWnd, GWL_STYLE)));
    for (const ClassKind& entry : kClassKinds)
        if (SameClassName(name, entry.name)) return entry.kind;
    return 0;
}

// Messages listed here without a handler declared in CMyDialog resolve to the inherited one.
BEGIN_MESSAGE_MAP(CMyDialog, CDialog)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
ON_WM_SHOWWINDOW()
ON_WM_ACTIVATE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CMyDialog::CMyDialog(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {
    m_brushDialog.CreateSolidBrush(RGB(203, 208, 222));
    m_brushStatic.CreateSolidBrush(RGB(255, 255, 255));
    m_brushHollow.Attach(::GetStockObject(NULL_BRUSH));
}

CMyDialog::~CMyDialog() {
    m_brushHollow.DeleteObject(); // a stock object: deleting it changes nothing
    m_brushStatic.DeleteObject();
    m_brushDialog.DeleteObject();
    m_font.DeleteObject();
}

BOOL CMyDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nButtons = 0;
    // The negative height asks for a character height of 12 units, without the internal leading.
    m_font.Attach(::CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                DEFAULT_PITCH | FF_SWISS, "MS Sans Serif"));
    // Children with IDs outside 0 to 29999 are not visited and keep their own font and drawing;
    // where an ID is used twice, GetDlgItem finds just one of the controls.
    for (int id = 0; id < 30000; ++id) {
        CWnd* child = GetDlgItem(id);
        if (!child) continue;
        child->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(HFONT(m_font)), TRUE);
        // Push buttons beyond the table's slots keep the system's drawing.
        if (GetControlKind(child) == kControlKindPushButton && m_nButtons < kMaxButtons)
            m_buttons[m_nButtons++].SubclassDlgItem(static_cast<UINT>(id), this);
    }
    return TRUE;
}

// Enter, Escape and the close box leave the dialog open; derived dialogs decide.
void CMyDialog::OnOK() {}
void CMyDialog::OnCancel() {}

HBRUSH CMyDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_MSGBOX || nCtlColor == CTLCOLOR_DLG || nCtlColor == CTLCOLOR_STATIC)
        pDC->SetBkMode(TRANSPARENT);
    HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // Set after the base handler so that black wins over any text colour chosen there.
    pDC->SetTextColor(RGB(0, 0, 0));
    switch (nCtlColor) {
    case CTLCOLOR_STATIC:
        // With the hollow brush and transparent text mode, the dialog's background shows through
        // the control. The brushes stay owned by the dialog.
        return m_bOpaqueStatics ? HBRUSH(m_brushStatic) : HBRUSH(m_brushHollow);
    case CTLCOLOR_MSGBOX:
    case CTLCOLOR_DLG:
        return m_brushDialog;
    default:
        return brush;
    }
}

void CMyDialog::OnShowWindow(BOOL bShow, UINT nStatus) {
    CDialog::OnShowWindow(bShow, nStatus);
    // RDW_UPDATENOW paints before this call returns rather than waiting for the next paint
    // message.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Every paint repaints the whole client area, background included.
void CMyDialog::OnPaint() {
    // Must come before the base handler, which validates the window; invalidating afterwards would
    // request another paint each time, without end.
    InvalidateRect(nullptr, TRUE);
    CDialog::OnPaint();
}
