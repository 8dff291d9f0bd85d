#include "user/display/terminal/terminal.h"

#include "user/display/terminal/echo_off.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

namespace plat::user::terminal {

namespace {

constexpr int kDefaultColumns = 80;
// How often a wait for typed input looks whether the terminal is still this process's.
constexpr int kForegroundCheckMs = 200;

std::vector<ShownLine> shown_lines(const TerminalEncoding& encoding,
                                   const std::vector<BlockLine>& lines) {
    std::vector<ShownLine> shown;
    shown.reserve(lines.size());
    for (const BlockLine& line : lines)
        shown.push_back({encoding.from_cp1250(line.text), static_cast<int>(line.text.size())});
    return shown;
}

} // namespace

Terminal::Terminal(int input, int output, TerminalEncoding encoding, bool moves_cursor)
    : input_(input), output_(output), encoding_(std::move(encoding)), moves_cursor_(moves_cursor) {}

bool Terminal::moves_cursor(const char* term) {
    if (!term) return false;
    const std::string_view name = term;
    return !(name.empty() || name == "dumb" || name == "unknown");
}

Terminal* Terminal::of_process() {
    // Lives as long as the process: windows and message boxes may use it to the very end.
    static Terminal* const terminal =
        isatty(STDIN_FILENO) && isatty(STDERR_FILENO)
            ? new Terminal(STDIN_FILENO, STDERR_FILENO,
                           TerminalEncoding(TerminalEncoding::locale_codeset()),
                           moves_cursor(std::getenv("TERM")))
            : nullptr;
    return terminal;
}

int Terminal::columns() const {
    winsize size{};
    if (ioctl(output_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return kDefaultColumns;
}

void Terminal::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(output_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the terminal went away: nothing more can be shown
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

bool Terminal::in_foreground() const {
    const pid_t foreground = tcgetpgrp(input_);
    return foreground < 0 || foreground == getpgrp();
}

ReadResult Terminal::read_raw_line(std::string& line, int cancel,
                                   const std::function<void()>& between_waits) {
    for (;;) {
        between_waits();
        if (const size_t end = typed_.find('\n'); end != std::string::npos) {
            line = typed_.substr(0, end);
            typed_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return ReadResult::line;
        }
        if (!in_foreground()) return ReadResult::end;
        pollfd fds[2] = {{input_, POLLIN, 0}, {cancel, POLLIN, 0}};
        const int ready = poll(fds, cancel >= 0 ? 2 : 1, kForegroundCheckMs);
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        if (ready < 0) return ReadResult::end;
        if (cancel >= 0 && (fds[1].revents & POLLIN)) return ReadResult::cancelled;
        char buffer[4096];
        const ssize_t n = ::read(input_, buffer, sizeof(buffer));
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            // End of input; what was typed before it without a line's end is dropped.
            typed_.clear();
            return ReadResult::end;
        }
        typed_.append(buffer, static_cast<size_t>(n));
    }
}

Terminal::Conversation::Conversation(Terminal& terminal) : terminal_(terminal) {
    terminal_.floor_.lock();
    std::lock_guard lock(terminal_.state_);
    terminal_.conversing_ = true;
    terminal_.block_.release();
}

Terminal::Conversation::~Conversation() {
    {
        std::lock_guard lock(terminal_.state_);
        terminal_.conversing_ = false;
        // After the stop message the process ends at once: a run that ended meanwhile shows
        // its end now.
        if (terminal_.end_ && !terminal_.standing_) {
            terminal_.stand_at_end();
        } else {
            for (const std::string& line : std::exchange(terminal_.held_, {}))
                terminal_.draw_line(line);
        }
    }
    terminal_.floor_.unlock();
}

void Terminal::Conversation::say(std::string_view cp1250) {
    terminal_.write(terminal_.encoding_.from_cp1250(cp1250));
}

ReadResult Terminal::Conversation::ask(std::string_view prompt, std::string& answer, bool echo,
                                       int cancel) {
    std::optional<EchoOff> hidden;
    // Echo is switched only on a terminal that is ours: from the background that would stop
    // the process (SIGTTOU), and nothing can be read there anyway.
    if (!echo && terminal_.in_foreground()) hidden.emplace(terminal_.input_);
    say(prompt);
    std::string typed;
    // Back from a stop, the question is asked again.
    const ReadResult result = terminal_.read_raw_line(typed, cancel, [&] {
        if (hidden && hidden->prompt_again()) say(prompt);
    });
    hidden.reset();
    // An answer left unfinished: what comes next starts on a line of its own.
    if (result != ReadResult::line) terminal_.write("\r\n");
    answer = terminal_.encoding_.to_cp1250(typed);
    return result;
}

void Terminal::show_block(HWND window, const std::vector<BlockLine>& lines) {
    std::lock_guard lock(state_);
    if (conversing_ || standing_) return;
    if (window != block_window_) {
        lines_.clear();
        block_.release();
        block_window_ = window;
    }
    if (!moves_cursor_)
        print_changed_texts(lines);
    else
        write(block_.redraw(shown_lines(encoding_, end_ ? ending_lines(lines, columns()) : lines),
                            columns()));
    lines_ = lines;
}

// One line for each text that changed since it was printed; bars and the transfer's line
// change too often for lines of their own.
void Terminal::print_changed_texts(const std::vector<BlockLine>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const BlockLine& line = lines[i];
        const bool changed = i >= lines_.size() || line.text != lines_[i].text;
        if (line.kind == BlockLine::Kind::text && changed && !line.text.empty())
            write(encoding_.from_cp1250(line.text) + "\n");
    }
}

void Terminal::print_line(std::string_view cp1250) {
    std::lock_guard lock(state_);
    if (conversing_ || (end_ && !standing_)) {
        held_.emplace_back(cp1250);
        return;
    }
    draw_line(cp1250);
}

void Terminal::draw_line(std::string_view cp1250) {
    const std::string line = encoding_.from_cp1250(std::string(cp1250));
    if (!moves_cursor_) {
        write(line + "\n");
        return;
    }
    write(block_.above({line, static_cast<int>(cp1250.size())}, columns()));
}

void Terminal::end_block(std::string_view how, bool complete) {
    std::lock_guard lock(state_);
    if (end_) return;
    end_ = RunEnd{std::string(how), complete};
    if (conversing_) return; // shown as the conversation ends
    if (!block_window_) {
        stand_at_end(); // no window will draw it
        return;
    }
    if (moves_cursor_)
        write(block_.redraw(shown_lines(encoding_, ending_lines(lines_, columns())), columns()));
}

std::vector<BlockLine> Terminal::ending_lines(const std::vector<BlockLine>& lines,
                                              int columns) const {
    std::vector<BlockLine> ending;
    for (const BlockLine& line : lines) {
        if (line.kind == BlockLine::Kind::bar) {
            const int percent = end_->complete ? 100 : line.percent;
            ending.push_back({BlockLine::Kind::bar, bar_line(percent, columns), percent});
        } else if (line.kind == BlockLine::Kind::text) {
            ending.push_back({BlockLine::Kind::text, one_line(line.text, columns - 1)});
        }
    }
    ending.push_back({BlockLine::Kind::text, one_line(end_->how, columns - 1)});
    return ending;
}

void Terminal::stand_at_end() {
    const int columns = this->columns();
    const std::vector<BlockLine> lines = ending_lines(lines_, columns);
    if (!moves_cursor_) {
        for (const BlockLine& line : lines)
            if (line.kind == BlockLine::Kind::bar) write(encoding_.from_cp1250(line.text) + "\n");
        if (!end_->how.empty()) write(encoding_.from_cp1250(lines.back().text) + "\n");
    } else {
        write(block_.redraw(shown_lines(encoding_, lines), columns));
    }
    block_.release();
    standing_ = true;
    for (const std::string& line : std::exchange(held_, {}))
        draw_line(line);
}

// Once the run has ended, the block stands as its window last left it, with the run's end.
void Terminal::release_block(HWND window) {
    std::lock_guard lock(state_);
    if (window != block_window_ || standing_) return;
    if (end_) {
        stand_at_end();
        return;
    }
    if (!moves_cursor_)
        for (const BlockLine& line : lines_)
            if (line.kind == BlockLine::Kind::bar) write(encoding_.from_cp1250(line.text) + "\n");
    lines_.clear();
    block_.release();
    block_window_ = nullptr;
}

} // namespace plat::user::terminal
