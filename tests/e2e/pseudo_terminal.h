// The terminal side of a pseudo-terminal: what a user sees and types when a program runs on a
// terminal without a display. The program's output is read as it comes (so it never blocks on
// a full terminal) and kept whole for the test.
#pragma once

#include <string>

namespace tlg::test {

class PseudoTerminal {
public:
    // Opens a pseudo-terminal of 80 columns and 24 rows; throws std::runtime_error on failure.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The device the program opens as its controlling terminal.
    const std::string& DevicePath() const { return m_device; }

    // Reads what the program wrote so far, without waiting.
    void Drain();
    // Waits until text appears in the output after the point the last WaitFor stopped at, and
    // moves that point past it; false after timeoutMs.
    bool WaitFor(const std::string& text, int timeoutMs);
    // Types text as a user would (a line needs its "\r" or "\n").
    void Type(const std::string& text);
    // Says end of input (Ctrl-D at the start of a line).
    void EndInput();
    // Everything the program wrote, escape sequences included.
    const std::string& Output() const { return m_output; }

private:
    bool ReadSome(int timeoutMs);

    int m_master = -1;
    std::string m_device;
    std::string m_output;
    std::size_t m_seen = 0;
};

} // namespace tlg::test
