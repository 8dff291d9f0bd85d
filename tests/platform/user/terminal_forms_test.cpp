// The terminal forms of the headless display, seen from a terminal: a probe program runs on a
// pseudo-terminal of the test's own (its standard input and standard error), the test reads
// what it draws, answers its questions, and reads what the probe got on its standard output.
// The same probe with no terminal at all must take its defaults and never wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(10); // only a broken form waits this long
constexpr int kColumns = 80;

// What a terminal shows after the bytes it received: the few controls the forms use (carriage
// return, line feed, cursor up, erase to the line's end) and text. Rows grow downwards and
// never scroll, so the number of rows is how far the output ever went down.
class Screen {
public:
    explicit Screen(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '\r') {
                m_column = 0;
            } else if (c == '\n') {
                ++m_row;
            } else if (c == '\033' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                size_t end = i + 2;
                while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end])))
                    ++end;
                const int count = end > i + 2 ? std::stoi(bytes.substr(i + 2, end - i - 2)) : 1;
                if (end < bytes.size() && bytes[end] == 'A') m_row = std::max(0, m_row - count);
                if (end < bytes.size() && bytes[end] == 'K') line().resize(m_column, ' ');
                i = end;
            } else {
                std::string& text = line();
                if (text.size() <= m_column) text.resize(m_column, ' ');
                text[m_column++] = c;
            }
        }
    }
    const std::vector<std::string>& rows() const { return m_rows; }
    int cursor_row() const { return m_row; }

private:
    std::string& line() {
        if (m_rows.size() <= static_cast<size_t>(m_row)) m_rows.resize(m_row + 1);
        return m_rows[m_row];
    }
    std::vector<std::string> m_rows;
    int m_row = 0;
    size_t m_column = 0;
};

// Where the probe's standard input and standard error are.
enum class Seat {
    terminal,   // a pseudo-terminal (not its controlling one)
    background, // a pseudo-terminal that is its controlling one, and the probe a background job
                // of a shell with job control there, the terminal's foreground being the shell
    foreground, // a pseudo-terminal that is its controlling one, and the probe the foreground
                // job of a shell with job control there; once the job stops, the shell says so,
                // reads a line and then brings the job back with `fg`
    none,       // /dev/null and a pipe
};

// The probe running in its seat, its standard output on a pipe.
class Probe {
public:
    Probe(std::vector<std::string> args, Seat seat, const char* lang = "C.UTF-8",
          const char* term = "xterm") {
        const bool terminal = seat != Seat::none;
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        m_output = out[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (terminal) {
            m_screen = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            grantpt(m_screen);
            unlockpt(m_screen);
            winsize size{24, kColumns, 0, 0};
            ioctl(m_screen, TIOCSWINSZ, &size);
            // A session leader opening a terminal without O_NOCTTY makes it its controlling one.
            posix_spawn_file_actions_addopen(&actions, 0, ptsname(m_screen),
                                             seat == Seat::terminal ? O_RDWR | O_NOCTTY : O_RDWR,
                                             0);
            posix_spawn_file_actions_adddup2(&actions, 0, 2);
        } else {
            int err[2];
            if (pipe2(err, O_CLOEXEC) != 0) return;
            m_screen = err[0];
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_adddup2(&actions, err[1], 2);
            m_stderr_writer = err[1];
        }
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

        args.insert(args.begin(), TLG_TERMINAL_PROBE);
        const char* program = TLG_TERMINAL_PROBE;
        if (seat == Seat::background) {
            program = "/bin/sh";
            args.insert(args.begin(), {program, "-c", "set -m; \"$0\" \"$@\" & wait $!"});
        }
        if (seat == Seat::foreground) {
            program = "/bin/sh";
            args.insert(args.begin(),
                        {program, "-c",
                         "set -m; \"$0\" \"$@\"; echo Stopped >&2; read line; fg >/dev/null"});
        }
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = {
            "TLG_DISPLAY=headless", std::string("LANG=") + lang,
            "LC_ALL=", "LC_CTYPE=", std::string("TERM=") + term};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "LANG=", 5) && std::strncmp(*e, "LC_", 3) &&
                std::strncmp(*e, "TLG_DISPLAY=", 12) && std::strncmp(*e, "DISPLAY=", 8) &&
                std::strncmp(*e, "WAYLAND_DISPLAY=", 16) && std::strncmp(*e, "TERM=", 5))
                environment.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, program, &actions, &attributes, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(out[1]);
        if (m_stderr_writer >= 0) close(m_stderr_writer);
    }

    ~Probe() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_screen >= 0) close(m_screen);
        if (m_output >= 0) close(m_output);
    }

    bool started() const { return m_pid > 0; }

    void signal(int number) { kill(m_pid, number); }
    // Whether the terminal echoes what is typed.
    bool echoes() const {
        termios mode;
        return tcgetattr(m_screen, &mode) == 0 && (mode.c_lflag & ECHO);
    }

    // Reads the screen until `text` shows after what was seen before; false at the deadline
    // or when the probe's side closed first.
    bool wait_for(const std::string& text) {
        const auto deadline = Clock::now() + kPatience;
        for (;;) {
            if (const size_t at = m_shown.find(text, m_seen); at != std::string::npos) {
                m_seen = at + text.size();
                return true;
            }
            if (!read_some(deadline)) return false;
        }
    }

    // Waits for a prompt, then types the answer.
    bool answer(const std::string& prompt, const std::string& keys) {
        if (!wait_for(prompt)) return false;
        return write(m_screen, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    }

    // Everything up to the probe's end: its exit status, what it drew and what it reported.
    int finish() {
        const auto deadline = Clock::now() + kPatience;
        while (read_some(deadline)) {
        }
        int status = -1;
        if (m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid) m_pid = -1;
        return status;
    }

    const std::string& shown() const { return m_shown; }
    const std::string& reported() const { return m_reported; }

private:
    // Reads what the probe drew or reported, whichever comes; false once both have ended, or
    // at the deadline. Both are read so that the probe never waits on a full pipe.
    bool read_some(Clock::time_point deadline) {
        pollfd fds[2] = {{m_screen_ended ? -1 : m_screen, POLLIN, 0}, {m_output, POLLIN, 0}};
        std::string* into[2] = {&m_shown, &m_reported};
        if (fds[0].fd < 0 && fds[1].fd < 0) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (poll(fds, 2, static_cast<int>(std::max<long long>(0, left.count()))) <= 0) return false;
        for (int i = 0; i < 2; ++i) {
            if (!fds[i].revents) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
            if (n > 0) {
                into[i]->append(buffer, static_cast<size_t>(n));
            } else {
                // The end (a pseudo-terminal whose other side closed answers EIO). The
                // terminal stays open: its mode can still be read.
                if (i == 0) {
                    m_screen_ended = true;
                } else {
                    close(m_output);
                    m_output = -1;
                }
            }
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_screen = -1; // the pseudo-terminal's master side, or the standard error pipe
    bool m_screen_ended = false;
    int m_output = -1;
    int m_stderr_writer = -1;
    std::string m_shown;
    std::string m_reported;
    size_t m_seen = 0;
};

} // namespace

TEST(TerminalForms, ProgressWindowRedrawsInPlaceWithRateAndTimeLeft) {
    Probe probe({"progress"}, Seat::terminal);
    ASSERT_TRUE(probe.started());
    ASSERT_EQ(probe.finish(), 0);
    EXPECT_EQ(probe.reported(), "progress 1 ticks 20\n");

    const std::string& shown = probe.shown();
    // Five lines: the two texts, the two bars, the transfer; every redraw goes back up over
    // them, so the output never went further down than those five rows.
    const Screen screen(shown);
    ASSERT_EQ(screen.cursor_row(), 5) << shown;
    ASSERT_EQ(screen.rows().size(), 5u) << shown;
    EXPECT_EQ(screen.rows()[0], "Pobieranie probe.bin");
    EXPECT_EQ(screen.rows()[1].substr(0, 12), "[###########") << screen.rows()[1];
    EXPECT_EQ(screen.rows()[2], "Post\xC4\x99p aktualizacji"); // UTF-8 on this terminal
    EXPECT_NE(shown.find("\033[5A"), std::string::npos);
    // While the body came in, its line told the size, the rate and the time left.
    EXPECT_NE(shown.find(" of 976.6 KiB, "), std::string::npos) << shown;
    EXPECT_NE(shown.find("/s, 0:0"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" 50%"), std::string::npos);
    // The last drawing is the window as it closed, with what its last tick set after the
    // last paint.
    EXPECT_TRUE(screen.rows()[1].ends_with("] 100%")) << screen.rows()[1];
    EXPECT_TRUE(screen.rows()[3].ends_with("]  50%")) << screen.rows()[3];
    for (const std::string& row : screen.rows()) // no row is as wide as the terminal
        EXPECT_LT(
            std::count_if(row.begin(), row.end(),
                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }),
            kColumns)
            << row;
}

// A terminal that cannot move its cursor gets plain lines: each text once as it changes,
// the bars once as the window closes, and not one control sequence.
TEST(TerminalForms, ProgressWindowOnADumbTerminalIsPlainLines) {
    for (const char* term : {"dumb", ""}) {
        Probe probe({"progress"}, Seat::terminal, "C.UTF-8", term);
        ASSERT_TRUE(probe.started());
        ASSERT_EQ(probe.finish(), 0);
        EXPECT_EQ(probe.reported(), "progress 1 ticks 20\n");
        EXPECT_EQ(probe.shown().find('\033'), std::string::npos) << probe.shown();
        const std::string bars = std::string("\r\n[") + std::string(50, '#') + "] 100%\r\n[" +
                                 std::string(25, '#') + std::string(25, '-') + "]  50%\r\n";
        EXPECT_EQ(probe.shown(), "Przygotowanie\r\nPost\xC4\x99p aktualizacji\r\n"
                                 "Pobieranie probe.bin" +
                                     bars)
            << term;
    }
}

TEST(TerminalForms, FormAsksFieldsByLabelHidesThePasswordAndAsksAgainAfterARefusal) {
    Probe probe({"form"}, Seat::terminal);
    ASSERT_TRUE(probe.started());
    ASSERT_TRUE(probe.wait_for("[Probe form]"));
    ASSERT_TRUE(probe.wait_for("Ustawienia proxy"));
    ASSERT_TRUE(probe.wait_for("Uwaga: bez serwera proxy naci\xC5\x9Bnij Dalej."));
    ASSERT_TRUE(probe.answer("Adres: ", "proxy.example\n"));
    ASSERT_TRUE(probe.answer("Port: ", "\n")); // keeps the empty field, which the dialog refuses
    ASSERT_TRUE(probe.answer("U\xC5\xBCytkownik [guest]: ", "\xC5\x81ukasz\n"));
    ASSERT_TRUE(probe.answer("Has\xC5\x82o: ", "s3cret\n"));
    ASSERT_TRUE(probe.wait_for("Please enter a positive integer."));
    ASSERT_TRUE(probe.answer("[Enter] ", "\n"));
    // Asked again from the field the dialog put the focus back into.
    ASSERT_TRUE(probe.answer("Port: ", "8080\n"));
    ASSERT_TRUE(probe.answer("U\xC5\xBCytkownik [\xC5\x81ukasz]: ", "\n"));
    ASSERT_TRUE(probe.answer("Has\xC5\x82o [******]: ", "\n"));
    ASSERT_EQ(probe.finish(), 0);
    EXPECT_EQ(probe.reported(),
              "form 1 address=proxy.example port=8080 user=\xA3ukasz password=s3cret\n");
    EXPECT_NE(probe.shown().find("proxy.example"), std::string::npos); // echoed as typed
    EXPECT_EQ(probe.shown().find("s3cret"), std::string::npos) << probe.shown();
    EXPECT_EQ(probe.shown().find("Adres :"), std::string::npos); // labels are not repeated
}

// As readpassphrase(3) does: a stop gives the terminal its echo back while the process is
// stopped; back in the foreground, echo is off again and the question is asked again.
TEST(TerminalForms, HiddenAnswerAcrossAStopAndFg) {
    Probe probe({"form"}, Seat::foreground);
    ASSERT_TRUE(probe.started());
    ASSERT_TRUE(probe.answer("Adres: ", "proxy.example\n"));
    ASSERT_TRUE(probe.answer("Port: ", "8080\n"));
    ASSERT_TRUE(probe.answer("U\xC5\xBCytkownik [guest]: ", "\n"));
    ASSERT_TRUE(probe.answer("Has\xC5\x82o: ", "half\x1A")); // Ctrl-Z in the middle
    // The shell reads a line now: what is typed shows again.
    ASSERT_TRUE(probe.answer("Stopped", "visible\n"));
    ASSERT_TRUE(probe.wait_for("visible"));
    ASSERT_TRUE(probe.answer("Has\xC5\x82o: ", "s3cret\n")); // asked again after `fg`
    ASSERT_EQ(probe.finish(), 0);
    EXPECT_EQ(probe.reported(),
              "form 1 address=proxy.example port=8080 user=guest password=s3cret\n");
    EXPECT_EQ(probe.shown().find("s3cret"), std::string::npos) << probe.shown();
    EXPECT_EQ(probe.shown().find("half"), std::string::npos) << probe.shown();
    EXPECT_TRUE(probe.echoes());
}

// Whatever signal ends the process while echo is off, the terminal gets its echo back.
TEST(TerminalForms, HiddenAnswerEndedByASignalLeavesEchoOn) {
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGPIPE, SIGRTMIN + 1}) {
        Probe probe({"form"}, Seat::terminal);
        ASSERT_TRUE(probe.started());
        ASSERT_TRUE(probe.answer("Adres: ", "\n"));
        ASSERT_TRUE(probe.answer("Port: ", "8080\n"));
        ASSERT_TRUE(probe.answer("U\xC5\xBCytkownik [guest]: ", "\n"));
        ASSERT_TRUE(probe.wait_for("Has\xC5\x82o: "));
        EXPECT_FALSE(probe.echoes());
        probe.signal(number);
        const int status = probe.finish();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << number << " " << status;
        EXPECT_TRUE(probe.echoes()) << number;
    }
}

TEST(TerminalForms, MessageBoxesTakeLettersEnterAndTheEndOfInput) {
    Probe probe({"boxes", "form"}, Seat::terminal);
    ASSERT_TRUE(probe.started());
    ASSERT_TRUE(probe.wait_for("[Probe question]"));
    ASSERT_TRUE(probe.wait_for("Czy u\xC5\xBCy\xC4\x87 serwera proxy?"));
    ASSERT_TRUE(probe.answer("[Y/n] ", "maybe\n")); // no such button: asked again
    ASSERT_TRUE(probe.answer("[Y/n] ", "n\n"));
    ASSERT_TRUE(probe.wait_for("[Probe note]"));
    ASSERT_TRUE(probe.answer("[Enter] ", "\n"));
    ASSERT_TRUE(probe.answer("[y/N/c] ", "\x04")); // the end of input: the default button
    // The end of input on a form cancels it, as Escape does.
    ASSERT_TRUE(probe.answer("Adres: ", "\x04"));
    ASSERT_EQ(probe.finish(), 0);
    EXPECT_EQ(probe.reported(), "boxes 7 1 7\nform 2 address= port= user= password=\n");
}

// A background job reading its terminal would be stopped, and what the user types goes to the
// shell: to it the terminal is at the end of its input. Its questions still show.
TEST(TerminalForms, InTheBackgroundOfItsTerminalTheEndOfInputAnswers) {
    Probe probe({"boxes", "form"}, Seat::background);
    ASSERT_TRUE(probe.started());
    ASSERT_TRUE(probe.wait_for("[Probe question]"));
    ASSERT_TRUE(probe.wait_for("[Y/n] "));
    ASSERT_TRUE(probe.wait_for("Adres: "));
    ASSERT_EQ(probe.finish(), 0);
    EXPECT_EQ(probe.reported(), "boxes 6 1 7\nform 2 address= port= user= password=\n");
}

TEST(TerminalForms, WithoutATerminalNothingWaits) {
    struct Case {
        std::string port;
        std::string reported;
    };
    const Case cases[] = {
        // Every field as shown, the default button: the form ends with IDOK at once.
        {"0", "progress 1 ticks 20\nform 1 address= port=0 user=guest password=\n"
              "boxes 6 1 7\n"},
        // A field the form refuses as shown: the refusal is printed and the form cancelled.
        {"", "progress 1 ticks 20\nform 2 address= port= user= password=\nboxes 6 1 7\n"},
    };
    for (const Case& c : cases) {
        Probe probe({"--port", c.port, "progress", "form", "boxes"}, Seat::none);
        ASSERT_TRUE(probe.started());
        const auto started = Clock::now();
        ASSERT_EQ(probe.finish(), 0);
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(probe.reported(), c.reported);
        EXPECT_NE(
            probe.shown().find("[Probe question] Czy u\xC5\xBCy\xC4\x87 serwera proxy? (Yes)"),
            std::string::npos)
            << probe.shown();
        EXPECT_EQ(probe.shown().find("\033["), std::string::npos); // no terminal, no drawing
        EXPECT_EQ(c.port.empty(),
                  probe.shown().find("Please enter a positive integer. (OK)") != std::string::npos);
    }
}
