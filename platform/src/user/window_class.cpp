/*
 * Keeps one process-wide list of window classes, which starts with the built-in controls and grows
 * as RegisterClassA adds to it. CreateWindowExA looks a class up by name and takes the procedure
 * and extra size from it. Names are compared without regard to case, and both lookup and
 * registration hold the same lock. Windows keep bare pointers to their class, which works because
 * entries are never removed.
 */
#include "user/window_class.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <strings.h>
#include <vector>

namespace plat::user {

namespace {

std::mutex g_classes_mutex;

// Filled on first use and never freed, so classes stay usable while the process exits. Call it
// with g_classes_mutex held.
std::vector<std::unique_ptr<WindowClass>>& classes() {
    static auto* all = [] {
        auto* list = new std::vector<std::unique_ptr<WindowClass>>();
        auto add = [&](const char* name, WNDPROC proc, int extra) {
            auto wc = std::make_unique<WindowClass>();
            wc->name = name;
            wc->proc = proc;
            wc->window_extra = extra;
            list->push_back(std::move(wc));
        };
        add(WC_BUTTON, button_procedure, 0);
        add(WC_STATIC, static_procedure, 0);
        add(WC_EDIT, edit_procedure, 0);
        add("msctls_progress32", progress_procedure, 0);
        // DWL_MSGRESULT, DWL_DLGPROC and DWL_USER.
        add(WC_DIALOG, dialog_procedure, 3 * static_cast<int>(sizeof(LONG_PTR)));
        return list;
    }();
    return *all;
}

} // namespace

const WindowClass* find_window_class(const std::string& name) {
    std::lock_guard lock(g_classes_mutex);
    for (auto& wc : classes())
        if (strcasecmp(wc->name.c_str(), name.c_str()) == 0) return wc.get();
    return nullptr;
}

bool register_window_class(const WindowClass& window_class) {
    std::lock_guard lock(g_classes_mutex);
    // A name that differs only in case from a taken one is refused, built-in names included.
    for (auto& wc : classes())
        if (strcasecmp(wc->name.c_str(), window_class.name.c_str()) == 0) return false;
    classes().push_back(std::make_unique<WindowClass>(window_class));
    return true;
}

} // namespace plat::user

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    plat::user::WindowClass window_class;
    window_class.name = wc->lpszClassName;
    window_class.proc = wc->lpfnWndProc;
    // A negative size counts as none.
    window_class.window_extra = std::max(0, wc->cbWndExtra);
    window_class.background = wc->hbrBackground;
    if (!plat::user::register_window_class(window_class)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    static ATOM next_atom = 0xC000;
    return next_atom++;
}
