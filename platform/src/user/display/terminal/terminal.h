// The terminal a headless run talks to: answers come from standard input, everything it
// shows goes to standard error. Texts pass the terminal's encoding here, at the layer's edge.
// Two things share the screen: the live block of a window with progress bars, and
// conversations (a question and its answer), which take turns. A terminal that cannot move
// its cursor (TERM=dumb, or no TERM at all) gets the block as plain lines instead: each text
// of the window once when it changes, and the bars as the window closes or the run ends.
#pragma once

#include "user/display/terminal/live_block.h"
#include "user/display/terminal/status_block.h"
#include "user/display/terminal/terminal_encoding.h"
#include "win32/base.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::user::terminal {

enum class ReadResult { line, end, cancelled };

class Terminal {
public:
    Terminal(int input, int output, TerminalEncoding encoding, bool moves_cursor);
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // The process's terminal when standard input and standard error both are one, in the
    // locale's encoding; null otherwise.
    static Terminal* of_process();

    const TerminalEncoding& encoding() const { return encoding_; }
    // Whether a terminal of this TERM name moves its cursor as the live block needs.
    static bool moves_cursor(const char* term);
    // Columns of the screen; 80 when the terminal does not say.
    int columns() const;

    // One question and its answer. Conversations take turns (a second one waits for the
    // first to end); the live block stays as it stands meanwhile and is drawn anew below.
    class Conversation {
    public:
        explicit Conversation(Terminal& terminal);
        ~Conversation();
        Conversation(const Conversation&) = delete;
        Conversation& operator=(const Conversation&) = delete;

        void say(std::string_view cp1250);
        // Shows `prompt` and reads one line typed, without its end, in Windows-1250. Without
        // echo the characters typed are not shown (the line's end is); echo goes off before
        // the prompt shows, so nothing typed after it is seen, and signals are handled as
        // readpassphrase(3) does (echo_off.h): after a stop the prompt shows again. `cancelled` as
        // soon as `cancel` (a descriptor, -1 for none) becomes readable; `end` at the end of input,
        // or when the terminal's foreground is not this process.
        ReadResult ask(std::string_view prompt, std::string& answer, bool echo, int cancel = -1);

    private:
        Terminal& terminal_;
    };

    // Draws a window's lines as the live block; nothing while a conversation runs. Another
    // window's block starts below the one standing.
    void show_block(HWND window, const std::vector<BlockLine>& lines);
    // The window is gone: its block stays as it was last drawn (on a plain terminal, its
    // bars are printed now, as they stood last).
    void release_block(HWND window);
    // Prints one line (Windows-1250, without its end) above the live block, which is drawn
    // again below it; on a plain terminal just the line. A line that comes during a
    // conversation waits for its end, one after the run's end for the block to stand.
    void print_line(std::string_view cp1250);
    // The run is over: the block shows `how` (Windows-1250) in place of the transfer's line,
    // and its bars full when `complete`, as they stood otherwise. Its window may still set
    // its last texts: the block stands for good when that window goes (or a conversation
    // ends: the stop message ends the process), and lines printed meanwhile follow below it.
    // After that no window draws a block any more (a process runs one update). On a plain
    // terminal the bars and `how` are printed as the block stands.
    void end_block(std::string_view how, bool complete);

private:
    // Whether what is typed comes to this process: false when the terminal's foreground is
    // another process group (a shell's background job, or the working copy left running
    // after the command that started it ended, when the shell took the terminal back). A read
    // there would stop the process and the user's keys go to the foreground, so to such a
    // process the terminal reads as at the end of its input. True for a terminal that is not
    // the controlling one, where no foreground is kept.
    bool in_foreground() const;
    void write(std::string_view bytes);
    void print_changed_texts(const std::vector<BlockLine>& lines);
    // The rest needs state_ held.
    void draw_line(std::string_view cp1250);
    // The block's lines as the run's end shows them, fitted to `columns`.
    std::vector<BlockLine> ending_lines(const std::vector<BlockLine>& lines, int columns) const;
    // The run's end drawn for good, then the lines held back.
    void stand_at_end();
    // `between_waits` runs before each wait for typed input.
    ReadResult read_raw_line(std::string& line, int cancel,
                             const std::function<void()>& between_waits);

    const int input_;
    const int output_;
    const TerminalEncoding encoding_;
    const bool moves_cursor_;
    std::mutex floor_; // held by the conversation in progress
    std::mutex state_; // the fields below
    bool conversing_ = false;
    LiveBlock block_;
    HWND block_window_ = nullptr;
    std::vector<BlockLine> lines_; // of block_window_, as its window last gave them
    struct RunEnd {
        std::string how;
        bool complete = false;
    };
    std::optional<RunEnd> end_; // once the run has ended
    bool standing_ = false;     // the block stands at the run's end, for good
    // Lines printed during a conversation, or after the run's end until the block stands:
    // shown then, in order, so that nothing lands in a question or comes before the end.
    std::vector<std::string> held_;
    std::string typed_; // read but not yet taken (beyond a line's end)
};

} // namespace plat::user::terminal
