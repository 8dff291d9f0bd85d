/*
 * Sorts a window into a control kind by comparing its class pointer with the built-in classes,
 * looked up once, and then by its style bits where one class covers several looks.
 */
#include "user/controls/control_kinds.h"

#include "user/window_class.h"
#include "win32/controls.h"

namespace plat::user {

bool static_shows_text(DWORD style) {
    // The type is a number held in the low style bits, not a set of flags, so it is masked out and
    // compared whole.
    const DWORD type = style & SS_TYPEMASK;
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_LEFTNOWORDWRAP;
}

ControlKind control_kind(const Window& window) {
    // Built-in classes live as long as the process, so their addresses can be kept.
    static const WindowClass* const button = find_window_class(WC_BUTTON);
    static const WindowClass* const stat = find_window_class(WC_STATIC);
    static const WindowClass* const edit = find_window_class(WC_EDIT);
    static const WindowClass* const progress = find_window_class(PROGRESS_CLASSA);
    const WindowClass* kind = window.window_class;
    if (kind == stat)
        return static_shows_text(window.style) ? ControlKind::text : ControlKind::other;
    if (kind == button)
        return (window.style & BS_TYPEMASK) == BS_GROUPBOX ? ControlKind::group_box
                                                           : ControlKind::other;
    if (kind == edit) return ControlKind::edit;
    if (kind == progress) return ControlKind::progress_bar;
    return ControlKind::other;
}

} // namespace plat::user
