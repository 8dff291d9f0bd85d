/*
 * Answers MessageBoxA through a replaceable presenter and keeps a log of the calls with their
 * answers. Without a presenter, the box is printed on standard error and its default button is
 * taken. The label functions here derive a button's text, plain name and shortcut key from one
 * source, so they agree.
 */
#include "text/cp1250.h"
#include "user/display/message_box_log.h"
#include "win32/environment.h"
#include "win32/message_box.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <utility>

namespace plat::ui {

namespace {

// Guards both the call log and the presenter.
std::mutex log_lock;
std::vector<MessageBoxCall>& call_log() {
    // Never deleted, so a box asked for during program exit still finds its log.
    static auto* calls = new std::vector<MessageBoxCall>();
    return *calls;
}
// Set to null before any dynamic initialiser runs, so a presenter installed by another file's
// static initialiser is kept.
MessageBoxPresenter current_presenter = nullptr;

} // namespace

namespace {

constexpr LANGID kPolish = 1045;
std::atomic<MessageBoxButtonNames> g_button_names{nullptr};

const char* english_label(int button) {
    switch (button) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDABORT:
        return "&Abort";
    case IDRETRY:
        return "&Retry";
    case IDIGNORE:
        return "&Ignore";
    case IDYES:
        return "&Yes";
    case IDNO:
        return "&No";
    }
    return "?";
}

} // namespace

// Names supplied by the program come first; a null or empty one falls back to the English label.
std::string button_label(int button) {
    const bool polish = GetSystemDefaultLangID() == kPolish;
    if (const MessageBoxButtonNames names = g_button_names.load())
        if (const char* label = names(button, polish ? TRUE : FALSE); label && *label) return label;
    return english_label(button);
}

std::string button_name(int button) {
    std::string name;
    for (char c : button_label(button))
        if (c != '&') name += c;
    return name;
}

// The letter after the mark, in lower case, or the first letter without one: "&Retry" gives 'r',
// "OK" gives 'o'.
char button_key(int button) {
    const std::string label = button_label(button);
    const size_t mark = label.find('&');
    const char key =
        mark != std::string::npos && mark + 1 < label.size() ? label[mark + 1] : label[0];
    return static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
}

std::vector<int> message_box_buttons(UINT type) {
    switch (type & 0xF) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

int default_button(UINT type) {
    const std::vector<int> buttons = message_box_buttons(type);
    // The default button's position sits in bits 8 to 11: MB_YESNOCANCEL with 0x100 gives index 1,
    // IDNO. A position past the last button means the first.
    const UINT index = (type & 0xF00) >> 8;
    return index < buttons.size() ? buttons[index] : buttons[0];
}

int headless_message_box(HWND, const char* text, const char* caption, UINT type) {
    const int answer = default_button(type);
    std::fprintf(stderr, "[%s] %s (%s)\n", text::utf8_from_cp1250(caption ? caption : "").c_str(),
                 text::utf8_from_cp1250(text ? text : "").c_str(),
                 text::utf8_from_cp1250(button_name(answer)).c_str());
    return answer;
}

// Returns the previous presenter so that the caller can put it back; null brings back the printed
// form.
MessageBoxPresenter set_message_box_presenter(MessageBoxPresenter presenter) {
    std::lock_guard guard(log_lock);
    return std::exchange(current_presenter, presenter);
}

std::vector<MessageBoxCall> message_box_calls() {
    std::lock_guard guard(log_lock);
    return call_log();
}

void clear_message_box_calls() {
    std::lock_guard guard(log_lock);
    call_log().clear();
}

} // namespace plat::ui

void SetMessageBoxButtonNames(MessageBoxButtonNames names) {
    plat::ui::g_button_names.store(names);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    plat::ui::MessageBoxPresenter presenter;
    {
        // The lock covers only the copy. A presenter may wait long for its answer or open another
        // box, which would block on a lock still held.
        std::lock_guard guard(plat::ui::log_lock);
        presenter = plat::ui::current_presenter;
    }
    if (!presenter) presenter = plat::ui::headless_message_box;
    const int answer = presenter(owner, text, caption, type);
    std::lock_guard guard(plat::ui::log_lock);
    // Logged once answered, so a box opened from within a presenter comes before the outer one.
    plat::ui::call_log().push_back({owner, text ? text : "", caption ? caption : "", type, answer});
    return answer;
}
