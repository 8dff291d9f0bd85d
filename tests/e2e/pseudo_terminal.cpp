/*
 * Holds the master side of a pseudo-terminal and gathers what programs write on the other side
 * into one growing string. WaitFor searches that string from m_seen onward and calls ReadSome for
 * more when the text is missing, while Drain only appends. Nothing reads in the background, so
 * output arrives only during those two calls.
 */
#include "tests/e2e/pseudo_terminal.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tlg::test {

PseudoTerminal::PseudoTerminal() {
    // O_NOCTTY keeps the terminal from becoming the test program's own controlling terminal, and
    // O_CLOEXEC keeps the master out of the programs it starts.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    m_device = ptsname(m_master);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    ioctl(m_master, TIOCSWINSZ, &size);
}

PseudoTerminal::~PseudoTerminal() {
    if (m_master >= 0) close(m_master);
}

bool PseudoTerminal::ReadSome(int timeoutMs) {
    pollfd p{m_master, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) return false;
    char chunk[4096];
    const ssize_t n = read(m_master, chunk, sizeof chunk);
    // EIO: every program on the terminal has closed it.
    if (n <= 0) return false;
    m_output.append(chunk, static_cast<std::size_t>(n));
    return true;
}

void PseudoTerminal::Drain() {
    while (ReadSome(0)) {
    }
}

bool PseudoTerminal::WaitFor(const std::string& text, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Searching the kept output again from m_seen finds text that arrived split over two
        // reads. With "ab ab" read, two waits for "ab" leave m_seen at 2 and then 5.
        const std::size_t found = m_output.find(text, m_seen);
        if (found != std::string::npos) {
            m_seen = found + text.size();
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return false;
        // A terminal nobody holds any more polls as hung up at once: pace the loop.
        if (!ReadSome(static_cast<int>(std::min<long>(left, 50)))) usleep(10000);
    }
}

void PseudoTerminal::Type(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(m_master, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void PseudoTerminal::EndInput() {
    termios settings{};
    tcgetattr(m_master, &settings);
    // The character comes from the terminal's current settings, so it fits even when a program has
    // changed it.
    Type(std::string(1, static_cast<char>(settings.c_cc[VEOF])));
}

} // namespace tlg::test
