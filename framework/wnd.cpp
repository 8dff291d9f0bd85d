/*
 * Ties window handles to CWnd objects and routes their messages. AfxWndProc looks up the attached
 * object, records the message on a per-thread stack and calls WindowProc, which tries the handlers
 * and then the default processing. Two maps under one mutex hold the attached objects, which they
 * do not own, and the temporary ones, which they do. SubclassWindow starts the routing;
 * WM_NCDESTROY ends it.
 */
#include "framework/wnd.h"

#include "framework/dc.h"
#include "framework/font.h"
#include "framework/rgn.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

// The type chain goes from CWnd straight to CObject, leaving out CCmdTarget.
IMPLEMENT_DYNAMIC(CWnd, CObject)

const CWnd CWnd::wndTop(HWND_TOP);
// These hold special values rather than windows, for use as the insert-after argument of
// SetWindowPos; the constructor does not enter them in the maps.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace {

// Windows belong to one thread, but a worker may ask about a window: the maps are shared.
std::mutex g_maps_mutex;
std::map<HWND, CWnd*> g_permanent;
std::map<HWND, std::unique_ptr<CWnd>> g_temporary;

thread_local std::vector<MSG> t_current; // the messages being handled, innermost last

// Stands for a window no object is attached to; it never owns the window.
struct TemporaryWnd : CWnd {
    // With the handle cleared, the base destructor skips its map lookup. That matters because
    // temporaries are erased while g_maps_mutex is held, and locking it again would deadlock.
    ~TemporaryWnd() override { m_hWnd = nullptr; }
};

} // namespace

CWnd::~CWnd() {
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        // The object goes before its window: the window goes too, as it could not be
        // handled any more.
        HWND hwnd = m_hWnd;
        // DestroyWindow works only on the thread that created the window.
        if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) {
            // Detached first, so the messages DestroyWindow sends do not reach an object whose
            // derived part is already destroyed.
            UnsubclassWindow();
            ::DestroyWindow(hwnd);
        } else {
            Detach();
        }
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    std::lock_guard lock(g_maps_mutex);
    auto it = g_permanent.find(hwnd);
    return it == g_permanent.end() ? nullptr : it->second;
}

// Returns the attached object if there is one, otherwise a temporary shared by later calls for the
// same window. FromHandlePermanent locks the mutex itself, so it must be called before the lock
// here.
CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    if (CWnd* permanent = FromHandlePermanent(hwnd)) return permanent;
    std::lock_guard lock(g_maps_mutex);
    // Each lookup that gets this far also drops temporaries whose windows are gone.
    std::erase_if(g_temporary, [](auto& entry) { return !::IsWindow(entry.first); });
    auto& slot = g_temporary[hwnd];
    if (!slot) {
        slot = std::make_unique<TemporaryWnd>();
        // Set directly rather than by Attach, which would make the temporary permanent and send it
        // the window's messages.
        slot->m_hWnd = hwnd;
    }
    return slot.get();
}

const MSG* CWnd::GetCurrentMessage() {
    // The pointer is good only until the stack changes, as when a nested message arrives.
    return t_current.empty() ? nullptr : &t_current.back();
}

// Fails for a null handle, for an object that already has a window and for a window that already
// has an object. On success the window's temporary is destroyed, so pointers to it from FromHandle
// must not be kept.
BOOL CWnd::Attach(HWND hwnd) {
    if (!hwnd || m_hWnd) return FALSE;
    std::lock_guard lock(g_maps_mutex);
    if (g_permanent.count(hwnd)) return FALSE;
    g_permanent[hwnd] = this;
    if (auto it = g_temporary.find(hwnd); it != g_temporary.end()) {
        it->second->m_hWnd = nullptr;
        g_temporary.erase(it);
    }
    m_hWnd = hwnd;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    if (hwnd) {
        std::lock_guard lock(g_maps_mutex);
        auto it = g_permanent.find(hwnd);
        // A temporary is not in this map, so the entry goes only if it is this object's own.
        if (it != g_permanent.end() && it->second == this) g_permanent.erase(it);
    }
    m_hWnd = nullptr;
    return hwnd;
}

// Attaches before changing the procedure, because AfxWndProc finds the object through the map.
// PreSubclassWindow runs between the two: the handle is usable, but messages still go to the old
// procedure.
BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!::IsWindow(hwnd) || !Attach(hwnd)) return FALSE;
    PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    // A window that already went through the framework keeps its default processing.
    if (old != AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent) return FALSE;
    HWND control = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return control ? SubclassWindow(control) : FALSE;
}

// Without a saved procedure the window keeps its current one; if that is AfxWndProc, its messages
// then get DefWindowProcA.
HWND CWnd::UnsubclassWindow() {
    if (m_pfnSuper)
        ::SetWindowLongPtrA(m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::DestroyWindow() {
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::GetDlgItem(int nID) const {
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

// Removes bits before adding, so a bit in both masks ends up set: style 5, remove 4, add 6 gives
// 7. FALSE means the style was already as asked. Nonzero nFlags, such as SWP_FRAMECHANGED, also
// make the window apply the change.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT nFlags) {
    const DWORD style = GetStyle();
    const DWORD next = (style & ~remove) | add;
    if (next == style) return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(next));
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

void CWnd::GetWindowText(CString& text) const {
    // The length leaves out the terminating null, which the size passed to GetWindowTextA must
    // count: 5 characters need 6.
    const int length = GetWindowTextLength();
    ::GetWindowTextA(m_hWnd, text.GetBuffer(length), length + 1);
    text.ReleaseBuffer();
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

// A null font selects the system font. The window does not own the font, so it must outlive its
// use there.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? static_cast<HFONT>(*pFont) : nullptr),
                bRedraw);
}

CFont* CWnd::GetFont() const {
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

BOOL CWnd::RedrawWindow(LPCRECT rect, CRgn* region, UINT flags) {
    return ::RedrawWindow(m_hWnd, rect, region ? static_cast<HRGN>(*region) : nullptr, flags);
}

// AfxWndProc calls CDC::DeleteTempMap when the outermost message ends, so hand the result to
// ReleaseDC before then.
CDC* CWnd::GetDC() {
    return CDC::FromHandle(::GetDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* pDC) {
    return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}

// Converts two corners: with the client area at (100, 50), {10, 10, 30, 20} becomes {110, 60, 130,
// 70}.
void CWnd::ClientToScreen(LPRECT rect) const {
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *rect = {a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(LPRECT rect) const {
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *rect = {a.x, a.y, b.x, b.y};
}

// A null pWndInsertAfter equals HWND_TOP, so it acts like wndTop unless nFlags has SWP_NOZORDER.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy,
                          nFlags);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, width, height, bRepaint);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL bRepaint) {
    // Edges become sizes: {10, 20, 110, 70} is 100 wide and 50 high.
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, bRepaint);
}

// Returns the window that had the focus before, or null.
CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) const {
    // A null caption would make the system show its own default title.
    return ::MessageBoxA(m_hWnd, text, caption ? caption : "", type);
}

int AfxMessageBox(LPCSTR text, UINT type) {
    HWND owner = ::GetActiveWindow();
    return ::MessageBoxA(owner, text, "", type);
}

// Repeats the message as it first arrived, so changes a handler made to its own arguments have no
// effect. Outside a message it returns 0.
LRESULT CWnd::Default() {
    const MSG* msg = GetCurrentMessage();
    return msg ? DefWindowProc(msg->message, msg->wParam, msg->lParam) : 0;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
    // A saved procedure must go through CallWindowProcA, as the value may be a special handle
    // rather than a callable address.
    if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wparam, lparam);
    return ::DefWindowProcA(m_hWnd, message, wparam, lparam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wparam, lparam, &result))
        result = DefWindowProc(message, wparam, lparam);
    return result;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wparam, LPARAM lparam) {
    // A control's notification is offered to the control's own object first.
    if (HWND control = reinterpret_cast<HWND>(lparam)) {
        if (CWnd* child = FromHandlePermanent(control)) {
            LRESULT ignored = 0;
            if (child->OnChildNotify(WM_COMMAND, wparam, lparam, &ignored)) return TRUE;
        }
    }
    // The low word is the command's ID and the high word the notification code: 0x00010005 is ID
    // 5, code 1.
    return OnCmdMsg(LOWORD(wparam), HIWORD(wparam));
}

// TRUE means handled, with the answer in result; FALSE sends the message to the default
// processing. WM_COMMAND goes to OnCommand alone and never reaches DispatchToMap here.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
    if (message == WM_COMMAND) {
        if (!OnCommand(wparam, lparam)) return FALSE;
        *result = 0;
        return TRUE;
    }
    if (DispatchToMap(message, wparam, lparam, result)) return TRUE;
    if (message == WM_DRAWITEM) {
        // Owner drawing goes back to the control's object when the parent does not do it.
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
        if (CWnd* child = dis ? FromHandlePermanent(dis->hwndItem) : nullptr)
            if (child->OnChildNotify(message, wparam, lparam, result)) return TRUE;
    }
    return FALSE;
}

// The table has one empty row, so CWnd adds no handlers and the chain goes on to CCmdTarget.
const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd) return ::DefWindowProcA(hwnd, message, wparam, lparam);
    // Handlers can send messages that re-enter this procedure, hence a stack. Time and cursor
    // position are left zero.
    t_current.push_back(MSG{hwnd, message, wparam, lparam, 0, {}});
    const LRESULT result = wnd->WindowProc(message, wparam, lparam);
    t_current.pop_back();
    // Temporary drawing objects live for one message, as handlers may rely on; once the
    // outermost message is handled they go.
    if (t_current.empty()) CDC::DeleteTempMap();
    // Comes after WindowProc, since the default processing of this last message still needs the
    // handle and m_pfnSuper.
    if (message == WM_NCDESTROY) {
        // The window is gone: the object lets go of it and may clean up after it.
        if (CWnd* still = CWnd::FromHandlePermanent(hwnd)) {
            still->Detach();
            still->m_pfnSuper = nullptr;
            // Must stay the last use of the object, as an override may delete it.
            still->PostNcDestroy();
        }
    }
    return result;
}
