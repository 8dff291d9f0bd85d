// A modal dialog asked on a terminal. First its caption and the texts that label no field,
// then each edit field in tab order by its label (the text before it), showing its value:
// Enter keeps the value, a line typed replaces it as if typed into the field, a password
// field reads without echo. After the last field the dialog gets Enter as its dialog manager
// takes it (the default push button, else IDOK). If the dialog stays open (a field refused
// with a message box, the focus put back), the fields are asked again from the focused one.
// The end of input is Escape (IDCANCEL).
//
// The dialog's own thread keeps running its modal loop (timers, painting, message boxes)
// while a reader thread waits for the answer; the answer reaches the dialog's thread as a
// message of the modal loop, so every change to the dialog is made there.
#pragma once

#include "user/display/display.h"
#include "user/display/terminal/terminal.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace plat::user::terminal {

class TerminalDialog : public DialogForm {
public:
    TerminalDialog(Terminal& terminal, HWND dialog);
    ~TerminalDialog() override;

private:
    struct Field {
        HWND hwnd;
        std::string label;
        bool password;
    };
    struct Question {
        std::string text; // Windows-1250
        bool echo;
    };
    struct Answer {
        ReadResult result;
        std::string line;
    };

    void on_wake() override;
    void ask_from(HWND field);
    void ask_field();
    void ask(Question question);
    void type_answer(const Field& field, const std::string& line);
    void press_enter();
    void read_answers(); // the reader thread

    Terminal& terminal_;
    std::string preamble_; // said before the first question only
    std::vector<Field> fields_;
    size_t asking_ = 0; // index into fields_; its size while Enter is asked

    std::mutex mutex_; // the hand-over below
    std::condition_variable changed_;
    std::optional<Question> question_;
    std::optional<Answer> answer_;
    bool stopping_ = false;
    int cancel_ = -1; // an eventfd that ends a read in progress
    std::thread reader_;
};

} // namespace plat::user::terminal
