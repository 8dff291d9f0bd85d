/*
 * Asks for a message box button in a loop until an answer settles it. The button list from the box
 * type drives both the prompt and the matching of the answer, so the letters offered are the ones
 * accepted. One conversation spans the text and the repeated prompts.
 */
#include "user/display/terminal/terminal_message_box.h"

#include "user/display/message_box_log.h"

#include <cctype>
#include <string>
#include <vector>

namespace plat::user::terminal {

namespace {

std::string prompt_of(const std::vector<int>& buttons, int default_button) {
    if (buttons.size() == 1) return "[Enter] ";
    std::string prompt = "[";
    for (int button : buttons) {
        // A prompt longer than its opening bracket already holds a key, so a slash goes before the
        // next: Yes and No with Yes as default give "[Y/n] ".
        if (prompt.size() > 1) prompt += '/';
        const char key = ui::button_key(button);
        prompt += button == default_button ? static_cast<char>(std::toupper(key)) : key;
    }
    return prompt + "] ";
}

// The button an answer names by its first letter; 0 for none.
int button_named(const std::vector<int>& buttons, const std::string& answer) {
    const size_t first = answer.find_first_not_of(' ');
    if (first == std::string::npos) return 0;
    const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(answer[first])));
    for (int button : buttons)
        if (ui::button_key(button) == key) return button;
    return 0;
}

} // namespace

int ask_message_box(Terminal& terminal, const char* text, const char* caption, UINT type) {
    const std::vector<int> buttons = ui::message_box_buttons(type);
    const int default_button = ui::default_button(type);
    const std::string prompt = prompt_of(buttons, default_button);

    Terminal::Conversation conversation(terminal);
    if (caption && *caption) conversation.say(std::string("[") + caption + "]\n");
    conversation.say(std::string(text ? text : "") + "\n");
    for (;;) {
        std::string answer;
        // A read that brings no line ends the loop, since asking again could go on forever.
        if (conversation.ask(prompt, answer, true) != ReadResult::line) return default_button;
        if (buttons.size() == 1 || answer.find_first_not_of(' ') == std::string::npos)
            return default_button;
        // Zero stands for no match, as button identifiers start at 1; the prompt is then repeated.
        if (const int button = button_named(buttons, answer)) return button;
    }
}

} // namespace plat::user::terminal
