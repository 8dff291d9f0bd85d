#include "frames/static_frame_like_web.h"

// Supplies the run-time class that AsFrame tests before its static_cast.
IMPLEMENT_DYNAMIC(CStaticFrameLikeWeb, CStatic)

BEGIN_MESSAGE_MAP(CStaticFrameLikeWeb, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// The frame behind a window, when the window is one.
CStaticFrameLikeWeb* AsFrame(CWnd* wnd) {
    return wnd && wnd->IsKindOf(RUNTIME_CLASS(CStaticFrameLikeWeb))
               ? static_cast<CStaticFrameLikeWeb*>(wnd)
               : nullptr;
}

} // namespace

void CStaticFrameLikeWeb::PreSubclassWindow() {
    // Releases a font already held, so that Attach does not replace a live handle.
    m_font.DeleteObject();
    // A negative height asks for a character height of 15 units, not a cell height.
    m_font.Attach(::CreateFontA(-15, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                DEFAULT_PITCH | FF_SWISS, "Trebuchet"));
    ModifyStyle(0, SS_REALSIZECONTROL);
}

// The frame never erases: what the parent painted under it shows through.
BOOL CStaticFrameLikeWeb::OnEraseBkgnd(CDC*) {
    // TRUE reports the erasing as done, so Windows does not fill the background.
    return TRUE;
}

std::optional<ListedSibling> CStaticFrameLikeWeb::DescribeSibling(CWnd* parent, UINT id) const {
    CWnd* sibling = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
    if (!sibling) return std::nullopt;
    ListedSibling described;
    described.visible = sibling->IsWindowVisible() != FALSE;
    const CStaticFrameLikeWeb* frame = AsFrame(sibling);
    described.pendingOverlay = frame && IsPendingOverlay(*frame);
    RECT area;
    sibling->GetWindowRect(&area);
    ScreenToClient(&area);
    // Client x grows leftwards in a right-to-left window, so the sibling's left screen edge has
    // the larger value there; the swap is for that layout.
    if (GetExStyle() & WS_EX_LAYOUTRTL) std::swap(area.left, area.right);
    described.area = area;
    return described;
}

FrameHost CStaticFrameLikeWeb::FindHost(CWnd* parent) const {
    if (m_nHostId == 0 || !parent) return {};
    // Only a style-10 frame keeps the gradient an overlay composes from; any other window
    // counts as no host.
    const CStaticFrameLikeWeb* host = AsFrame(parent->GetDlgItem(m_nHostId));
    if (!host || host->m_nStyle != kFrameGradientBar) return {};
    RECT mine, theirs;
    GetWindowRect(&mine);
    host->GetWindowRect(&theirs);
    return {host, POINT{mine.left - theirs.left, mine.top - theirs.top}};
}

void CStaticFrameLikeWeb::OnPaint() {
    CPaintDC dc(this);
    CWnd* parent = GetParent();
    ExcludeListedSiblings(dc.GetSafeHdc(), m_arrExcludeIds,
                          [&](UINT id) { return DescribeSibling(parent, id); });
    RECT client;
    GetClientRect(&client);
    CString caption;
    GetWindowText(caption);
    const FrameHost host = m_nStyle == kFrameOverlay ? FindHost(parent) : FrameHost{};
    PaintFrameStyle({dc.GetSafeHdc(), client.right, client.bottom, caption}, *this, host);
}
