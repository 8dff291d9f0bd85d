#include "user/display/terminal/terminal.h"

#include "user/display/terminal/echo_off.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace plat::user::terminal {

namespace {

constexpr int kDefaultColumns = 80;
// How often a wait for typed input looks whether the terminal is still this process's.
constexpr int kForegroundCheckMs = 200;

} // namespace

Terminal::Terminal(int input, int output, TerminalEncoding encoding, bool moves_cursor)
    : m_input(input), m_output(output), m_encoding(std::move(encoding)),
      m_moves_cursor(moves_cursor) {}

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
    if (ioctl(m_output, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return kDefaultColumns;
}

void Terminal::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_output, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the terminal went away: nothing more can be shown
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

bool Terminal::in_foreground() const {
    const pid_t foreground = tcgetpgrp(m_input);
    return foreground < 0 || foreground == getpgrp();
}

ReadResult Terminal::read_raw_line(std::string& line, int cancel,
                                   const std::function<void()>& between_waits) {
    for (;;) {
        between_waits();
        if (const size_t end = m_typed.find('\n'); end != std::string::npos) {
            line = m_typed.substr(0, end);
            m_typed.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return ReadResult::line;
        }
        if (!in_foreground()) return ReadResult::end;
        pollfd fds[2] = {{m_input, POLLIN, 0}, {cancel, POLLIN, 0}};
        const int ready = poll(fds, cancel >= 0 ? 2 : 1, kForegroundCheckMs);
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        if (ready < 0) return ReadResult::end;
        if (cancel >= 0 && (fds[1].revents & POLLIN)) return ReadResult::cancelled;
        char buffer[4096];
        const ssize_t n = ::read(m_input, buffer, sizeof(buffer));
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            // End of input; what was typed before it without a line's end is dropped.
            m_typed.clear();
            return ReadResult::end;
        }
        m_typed.append(buffer, static_cast<size_t>(n));
    }
}

Terminal::Conversation::Conversation(Terminal& terminal) : m_terminal(terminal) {
    m_terminal.m_floor.lock();
    std::lock_guard lock(m_terminal.m_state);
    m_terminal.m_conversing = true;
    m_terminal.m_block.release();
}

Terminal::Conversation::~Conversation() {
    {
        std::lock_guard lock(m_terminal.m_state);
        m_terminal.m_conversing = false;
    }
    m_terminal.m_floor.unlock();
}

void Terminal::Conversation::say(std::string_view cp1250) {
    m_terminal.write(m_terminal.m_encoding.from_cp1250(cp1250));
}

ReadResult Terminal::Conversation::ask(std::string_view prompt, std::string& answer, bool echo,
                                       int cancel) {
    std::optional<EchoOff> hidden;
    // Echo is switched only on a terminal that is ours: from the background that would stop
    // the process (SIGTTOU), and nothing can be read there anyway.
    if (!echo && m_terminal.in_foreground()) hidden.emplace(m_terminal.m_input);
    say(prompt);
    std::string typed;
    // Back from a stop, the question is asked again.
    const ReadResult result = m_terminal.read_raw_line(typed, cancel, [&] {
        if (hidden && hidden->prompt_again()) say(prompt);
    });
    hidden.reset();
    // An answer left unfinished: what comes next starts on a line of its own.
    if (result != ReadResult::line) m_terminal.write("\r\n");
    answer = m_terminal.m_encoding.to_cp1250(typed);
    return result;
}

void Terminal::show_block(HWND window, const std::vector<BlockLine>& lines) {
    std::lock_guard lock(m_state);
    if (m_conversing) return;
    if (!m_moves_cursor) {
        if (window != m_block_window) m_plain_lines.clear();
        m_block_window = window;
        print_changed_texts(lines);
        return;
    }
    std::vector<ShownLine> shown;
    shown.reserve(lines.size());
    for (const BlockLine& line : lines)
        shown.push_back({m_encoding.from_cp1250(line.text), static_cast<int>(line.text.size())});
    if (window != m_block_window) {
        m_block.release();
        m_block_window = window;
    }
    write(m_block.redraw(std::move(shown), columns()));
}

// One line for each text that changed since it was printed; bars and the transfer's line
// change too often for lines of their own.
void Terminal::print_changed_texts(const std::vector<BlockLine>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const BlockLine& line = lines[i];
        const bool changed = i >= m_plain_lines.size() || line.text != m_plain_lines[i].text;
        if (line.kind == BlockLine::Kind::text && changed && !line.text.empty())
            write(m_encoding.from_cp1250(line.text) + "\n");
    }
    m_plain_lines = lines;
}

void Terminal::print_line(std::string_view cp1250) {
    std::lock_guard lock(m_state);
    const std::string line = m_encoding.from_cp1250(std::string(cp1250));
    if (!m_moves_cursor) {
        write(line + "\n");
        return;
    }
    write(m_block.above({line, static_cast<int>(cp1250.size())}, columns()));
}

void Terminal::release_block(HWND window) {
    std::lock_guard lock(m_state);
    if (window != m_block_window) return;
    if (!m_moves_cursor)
        for (const BlockLine& line : m_plain_lines)
            if (line.kind == BlockLine::Kind::bar) write(m_encoding.from_cp1250(line.text) + "\n");
    m_plain_lines.clear();
    m_block.release();
    m_block_window = nullptr;
}

} // namespace plat::user::terminal
