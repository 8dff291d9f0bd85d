#include "user/display/terminal/terminal_dialog.h"

#include "user/display/window_view.h"

#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace plat::user::terminal {

namespace {

// A label as a prompt's start: "Adres :" asks "Adres".
std::string label_of(const std::string& text) {
    const size_t end = text.find_last_not_of(" :");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string shown_value(const std::string& text, bool password) {
    return password ? std::string(text.size(), '*') : text;
}

// What a typed line gives the field: characters, no control bytes (the terminal already
// took the editing keys).
std::string typed_characters(const std::string& line) {
    std::string out;
    for (char c : line)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}

std::string window_text(HWND hwnd) {
    const Window* w = find_window(hwnd);
    return w ? w->text : std::string();
}

} // namespace

TerminalDialog::TerminalDialog(Terminal& terminal, HWND dialog)
    : DialogForm(dialog), terminal_(terminal), cancel_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    preamble_.append("[").append(window_text(dialog)).append("]\n");
    const std::vector<ControlView> view = view_of(dialog);
    for (size_t i = 0; i < view.size(); ++i) {
        const bool labels_field = i + 1 < view.size() && view[i + 1].kind == ControlKind::edit;
        if ((view[i].kind == ControlKind::text || view[i].kind == ControlKind::group_box) &&
            !labels_field && !view[i].text.empty())
            preamble_ += view[i].text + "\n";
    }
    reader_ = std::thread([this] { read_answers(); });
    ask_from(nullptr);
}

TerminalDialog::~TerminalDialog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (cancel_ >= 0) {
        // Ends a read in progress; an eventfd write fails only at a counter near 2^64.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(cancel_, &one, sizeof(one));
    }
    reader_.join();
    if (cancel_ >= 0) close(cancel_);
}

// The fields as the dialog now has them, asked from `field` on (from the first when it is
// none of them).
void TerminalDialog::ask_from(HWND field) {
    fields_.clear();
    const std::vector<ControlView> view = view_of(dialog());
    for (size_t i = 0; i < view.size(); ++i) {
        if (view[i].kind != ControlKind::edit) continue;
        std::string label;
        if (i > 0 && view[i - 1].kind == ControlKind::text) label = label_of(view[i - 1].text);
        if (label.empty()) label = "Field " + std::to_string(fields_.size() + 1);
        fields_.push_back({view[i].hwnd, label, view[i].password});
    }
    asking_ = 0;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].hwnd == field) asking_ = i;
    ask_field();
}

void TerminalDialog::ask_field() {
    if (asking_ == fields_.size()) {
        // A dialog without fields to fill: its texts were shown, it waits for Enter.
        ask({"[Enter] ", true});
        return;
    }
    const Field& field = fields_[asking_];
    // The focus goes where a user tabbing through the fields would have it.
    SendMessageA(dialog(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field.hwnd), TRUE);
    const std::string value = shown_value(window_text(field.hwnd), field.password);
    std::string prompt = field.label;
    if (!value.empty()) prompt.append(" [").append(value).append("]");
    ask({prompt.append(": "), !field.password});
}

void TerminalDialog::ask(Question question) {
    question.text = std::exchange(preamble_, std::string()) + question.text;
    {
        std::lock_guard lock(mutex_);
        question_ = std::move(question);
    }
    changed_.notify_all();
}

void TerminalDialog::on_wake() {
    std::optional<Answer> answer;
    {
        std::lock_guard lock(mutex_);
        answer = std::exchange(answer_, std::nullopt);
    }
    if (!answer || answer->result == ReadResult::cancelled) return;
    if (answer->result == ReadResult::end) {
        cancel(); // nothing more can be typed
        return;
    }
    if (asking_ < fields_.size()) {
        const std::string typed = typed_characters(answer->line);
        if (!typed.empty()) type_answer(fields_[asking_], typed);
        if (++asking_ < fields_.size()) {
            ask_field();
            return;
        }
    }
    press_enter();
}

void TerminalDialog::type_answer(const Field& field, const std::string& line) {
    if (!IsWindow(field.hwnd)) return;
    // Focused from the dialog, the field's whole text is selected: what is typed replaces it.
    SendMessageA(dialog(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field.hwnd), TRUE);
    for (char c : line)
        SendMessageA(field.hwnd, WM_CHAR, static_cast<unsigned char>(c), 1);
}

void TerminalDialog::press_enter() {
    if (press(VK_RETURN)) ask_from(GetFocus());
}

void TerminalDialog::read_answers() {
    for (;;) {
        Question question;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || question_.has_value(); });
            if (stopping_) return;
            question = std::move(*std::exchange(question_, std::nullopt));
        }
        Answer answer{ReadResult::cancelled, {}};
        {
            Terminal::Conversation conversation(terminal_); // may wait for another's turn
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
            }
            answer.result = conversation.ask(question.text, answer.line, question.echo, cancel_);
        }
        if (answer.result == ReadResult::cancelled) return;
        {
            std::lock_guard lock(mutex_);
            answer_ = std::move(answer);
        }
        wake();
    }
}

} // namespace plat::user::terminal
