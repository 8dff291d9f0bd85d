/*
 * Walks the tree of child windows and describes what the visible controls show, parents before
 * their children and siblings in list order. The texts are copied, so a view is a snapshot that
 * later changes to the window do not touch. The test for bars walks the same tree on its own,
 * without building a view.
 */
#include "user/display/window_view.h"

#include "user/controls/progress_state.h"
#include "win32/controls.h"

#include <algorithm>

namespace plat::user {

namespace {

// What the control draws of its text: "&x" underlines x and "&&" is one "&".
std::string without_prefixes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // "&Save && go" gives "Save & go"; a lone "&" at the end stays.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

bool draws_prefixes(const Window& w, ControlKind kind) {
    return kind == ControlKind::group_box ||
           (kind == ControlKind::text && !(w.style & SS_NOPREFIX));
}

void collect(const Window& parent, std::vector<ControlView>& out) {
    for (HWND child : parent.children) {
        const Window* w = find_window(child);
        // A hidden control takes its whole subtree with it.
        if (!w || !(w->style & WS_VISIBLE)) continue;
        ControlView view{child, control_kind(*w), w->text};
        switch (view.kind) {
        case ControlKind::text:
        case ControlKind::group_box:
            if (draws_prefixes(*w, view.kind)) view.text = without_prefixes(view.text);
            break;
        case ControlKind::edit:
            // Such a field skips the prefix step above, so an "&" in its text stays as it is.
            if ((w->style & (ES_READONLY | WS_DISABLED)) != 0) {
                view.kind = ControlKind::text;
            } else {
                view.password = (w->style & ES_PASSWORD) != 0;
            }
            break;
        case ControlKind::progress_bar:
            if (const auto* bar = dynamic_cast<const ProgressState*>(w->data.get()))
                view.percent = std::clamp(bar->percent(), 0, 100);
            break;
        case ControlKind::other:
            break;
        }
        if (view.kind != ControlKind::other) out.push_back(std::move(view));
        // Also below controls of kind `other`, which are not listed themselves but may hold fields
        // or bars.
        collect(*w, out);
    }
}

bool has_bar(const Window& parent) {
    for (HWND child : parent.children) {
        const Window* w = find_window(child);
        // Visibility does not count here, unlike in collect(): a hidden bar is enough.
        if (w && (control_kind(*w) == ControlKind::progress_bar || has_bar(*w))) return true;
    }
    return false;
}

} // namespace

std::vector<ControlView> view_of(HWND top) {
    std::vector<ControlView> out;
    if (const Window* w = find_window(top)) collect(*w, out);
    return out;
}

bool shows_progress(HWND top) {
    const Window* w = find_window(top);
    return w && has_bar(*w);
}

} // namespace plat::user
