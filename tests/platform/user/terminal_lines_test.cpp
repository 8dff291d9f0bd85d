// The pieces of the terminal forms that need no terminal: texts in the terminal's encoding,
// the live block's bytes, a window's lines, the transfer's line, and the run's end as a
// terminal writing into a pipe draws it.
#include "net/transfer_meter.h"
#include "tests/platform/user/headless_fixture.h"
#include "user/display/terminal/live_block.h"
#include "user/display/terminal/status_block.h"
#include "user/display/terminal/terminal.h"
#include "user/display/terminal/terminal_encoding.h"
#include "user/display/terminal/transfer_line.h"

#include "win32/controls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

using namespace plat::user;
using namespace plat::user::terminal;
using namespace std::chrono_literals;

TEST(TerminalEncoding, ConvertsBetweenWindows1250AndTheTerminalsCodeset) {
    struct Case {
        const char* codeset;
        // In Windows-1250 these bytes read Hasło «Śą». UTF-8 takes two bytes for each of the five
        // special characters; Latin-2 keeps \xB3 for ł but moves Ś to \xA6 and ą to \xB1.
        std::string shown; // of "Has\xB3o \xAB\x8C\xB9\xBB"
        std::string typed; // "Hasło" as typed on such a terminal
        std::string got;   // what arrives of it
    };
    const Case cases[] = {
        {"UTF-8", "Has\xC5\x82o \xC2\xAB\xC5\x9A\xC4\x85\xC2\xBB", "Has\xC5\x82o", "Has\xB3o"},
        {"ISO-8859-2", "Has\xB3o ?\xA6\xB1?", "Has\xB3o", "Has\xB3o"}, // Latin-2 has no guillemets
        {"ANSI_X3.4-1968", "Has?o ????", "Has\xB3o", "Has?o"},
        {"NO-SUCH-CODESET", "Has?o ????", "Has\xB3o", "Has?o"}, // taken as ASCII
    };
    for (const Case& c : cases) {
        const TerminalEncoding encoding(c.codeset);
        EXPECT_EQ(encoding.from_cp1250("Has\xB3o \xAB\x8C\xB9\xBB"), c.shown) << c.codeset;
        EXPECT_EQ(encoding.to_cp1250(c.typed), c.got) << c.codeset;
    }
}

TEST(TerminalEncoding, NoControlCharacterButTheLineFeedReachesTheTerminal) {
    const TerminalEncoding encoding("UTF-8");
    // The carriage return is dropped, the tab becomes a space, and escape, bell, delete and \x81,
    // which Windows-1250 leaves undefined, become question marks. Without its escape, [2J is plain
    // text and cannot clear the screen.
    EXPECT_EQ(encoding.from_cp1250("a\r\nb\tc\033[2Jd\x07\x7F\x81"), "a\nb c?[2Jd???");
}

std::vector<ShownLine> shown(std::initializer_list<const char*> lines) {
    std::vector<ShownLine> result;
    for (const char* line : lines)
        result.push_back({line, static_cast<int>(std::strlen(line))});
    return result;
}

TEST(LiveBlock, RedrawsOverItselfAndNeverShrinks) {
    LiveBlock block;
    EXPECT_EQ(block.redraw(shown({"one", "two"}), 80), "one\033[K\r\ntwo\033[K\r\n");
    EXPECT_EQ(block.redraw(shown({"one", "two"}), 80), ""); // nothing changed, nothing drawn
    EXPECT_EQ(block.redraw(shown({"uno"}), 80), "\r\033[2Auno\033[K\r\n\033[K\r\n");
    EXPECT_EQ(block.redraw(shown({"a", "b", "c"}), 80),
              "\r\033[2Aa\033[K\r\nb\033[K\r\nc\033[K\r\n");
    block.release(); // stands as it is; the next block starts below
    EXPECT_EQ(block.redraw(shown({"next"}), 80), "next\033[K\r\n");
}

// After a resize the terminal has rewrapped the block's lines: the redraw goes up over the
// rows they take at the new width and erases everything below, old pieces included.
TEST(LiveBlock, AfterAResizeGoesUpOverTheRewrappedRowsAndErasesBelow) {
    struct Case {
        int columns;
        const char* up; // the cursor's way back to the block's first row
    };
    const Case cases[] = {
        {80, "\r\033[3A"},       // the same width: row for row, same lines drawn anew
        {40, "\r\033[4A\033[J"}, // the 60 columns wide line takes two rows now
        {20, "\r\033[5A\033[J"}, // three rows
        {100, "\r\033[3A\033[J"},
    };
    for (const Case& c : cases) {
        LiveBlock block;
        block.redraw({{std::string(60, '#'), 60}, {"", 0}, {"7 B", 3}}, 80);
        const std::string out = block.redraw({{"x", 1}, {"", 0}, {"8 B", 3}}, c.columns);
        EXPECT_EQ(out, std::string(c.up) + "x\033[K\r\n\033[K\r\n8 B\033[K\r\n") << c.columns;
        // Unchanged lines are drawn again at a new width only.
        EXPECT_EQ(block.redraw({{"x", 1}, {"", 0}, {"8 B", 3}}, c.columns), "") << c.columns;
    }
}

// A line printed during a run takes the block's first row and the block is drawn again below
// it; before any block the line is just printed.
TEST(LiveBlock, ALinePrintedAboveTakesTheBlocksPlaceAndTheBlockFollows) {
    LiveBlock block;
    EXPECT_EQ(block.above({"first", 5}, 80), "first\033[K\r\n");
    block.redraw({{std::string(60, '#'), 60}, {"7 B", 3}}, 80);
    EXPECT_EQ(block.above({"second", 6}, 40),
              "\r\033[3A\033[Jsecond\033[K\r\n" + std::string(60, '#') + "\033[K\r\n7 B\033[K\r\n");
    // The block stands below the line as it was: a redraw of the same lines draws nothing.
    EXPECT_EQ(block.redraw({{std::string(60, '#'), 60}, {"7 B", 3}}, 40), "");
}

TEST(TransferLine, TellsSizeRateAndTimeLeftOfWhatIsKnown) {
    struct Case {
        plat::net::BodyProgress progress;
        std::optional<double> rate;
        std::string line;
    };
    const Case cases[] = {
        {{false, 10, 100, 10}, 5.0, ""},
        {{true, 512, -1, 512}, std::nullopt, "512 B"},
        {{true, 1536, -1, 1536}, 1024.0, "1.5 KiB, 1.0 KiB/s"},
        {{true, 1 << 20, 4 << 20, 9 << 20}, 1 << 19, "1.0 MiB of 4.0 MiB, 512.0 KiB/s, 0:06 left"},
        {{true, 0, 7200LL << 20, 0}, 1 << 20, "0 B of 7.0 GiB, 1.0 MiB/s, 2:00:00 left"},
        {{true, 100, 1000, 100}, 0.0, "100 B of 1000 B, 0 B/s, stalled"},
        {{true, 2000, 1000, 2000}, 10.0, "1000 B of 1000 B, 10 B/s, 0:00 left"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& part : transfer_parts(c.progress, c.rate))
            line += part;
        EXPECT_EQ(line, c.line);
    }
}

TEST(TransferLine, RateCoversTheLastSecondsOnly) {
    RateMeter meter;
    const auto t0 = RateMeter::Clock::time_point{};
    meter.sample(t0, 0);
    meter.sample(t0 + 100ms, 1000);
    EXPECT_FALSE(meter.bytes_per_second()); // too short to tell
    meter.sample(t0 + 1s, 10'000);
    EXPECT_DOUBLE_EQ(*meter.bytes_per_second(), 10'000);
    // A long pause: the early samples drop out and the rate falls to what the last three
    // seconds brought.
    meter.sample(t0 + 5s, 10'000);
    meter.sample(t0 + 6s, 13'000);
    // The base is now the sample at 1 s: 3,000 bytes in five seconds is 600 a second. Counting
    // from t0 would give 13,000 over six.
    EXPECT_DOUBLE_EQ(*meter.bytes_per_second(), 3'000.0 / 5);
}

namespace {

constexpr int kStatus = 11, kFileBar = 12, kLabel = 13, kTotalBar = 14, kHidden = 15;

// Only the two bars, kStatus and kLabel should give lines; the group box, the button, the bitmap
// and the static without WS_VISIBLE are left out. A line break becomes a space and && a single
// ampersand.
const DLGITEMTEMPLATEDATA kItems[] = {
    {WC_BUTTON, 10, "&Post\xEAp", BS_GROUPBOX | WS_VISIBLE, 0, 2, 2, 200, 80, 0},
    {WC_STATIC, kStatus, "Pobieranie\r\nplik.dll", SS_LEFT | WS_VISIBLE, 0, 8, 8, 200, 9, 0},
    {PROGRESS_CLASSA, kFileBar, "", WS_VISIBLE, 0, 8, 20, 200, 7, 0},
    {WC_STATIC, kLabel, "R&&D 100%", SS_LEFT | WS_VISIBLE, 0, 8, 32, 200, 9, 0},
    {PROGRESS_CLASSA, kTotalBar, "", WS_VISIBLE, 0, 8, 44, 200, 7, 0},
    {WC_STATIC, kHidden, "not shown", SS_LEFT, 0, 8, 56, 200, 9, 0},
    {WC_STATIC, 16, "", SS_BITMAP | WS_VISIBLE, 0, 8, 60, 20, 9, 0},
    {WC_BUTTON, IDCANCEL, "Stop", BS_PUSHBUTTON | WS_VISIBLE, 0, 150, 60, 40, 14, 0},
};
const DLGTEMPLATEDATA kWindow = {
    WS_POPUP | WS_CAPTION, 0, 0, 0, 220, 80, "Progress", "MS Shell Dlg", 8, kItems,
    std::size(kItems)};

INT_PTR CALLBACK quiet(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// A bar line as the terminal shows it (gcc 12 warns falsely about `"[" + std::string`).
std::string bar(int filled, int empty, const char* percent) {
    std::string line = "[";
    line.append(static_cast<size_t>(filled), '#').append(static_cast<size_t>(empty), '-');
    return line.append("] ").append(percent);
}

} // namespace

std::vector<std::string> texts_of(const std::vector<BlockLine>& lines) {
    std::vector<std::string> texts;
    for (const BlockLine& line : lines)
        texts.push_back(line.text);
    return texts;
}

class StatusBlock : public HeadlessTest {};

TEST_F(StatusBlock, AWindowsTextsAndBarsInOrderThenTheTransfer) {
    HWND window = CreateDialogIndirectParamA(nullptr, &kWindow, nullptr, quiet, 0);
    ASSERT_NE(window, nullptr);
    SendDlgItemMessageA(window, kFileBar, PBM_SETPOS, 40, 0);
    SendDlgItemMessageA(window, kTotalBar, PBM_SETRANGE32, 0, 200);
    SendDlgItemMessageA(window, kTotalBar, PBM_SETPOS, 50, 0);
    const std::vector<BlockLine> lines = status_lines(view_of(window), {"1 B"}, 40);
    // 40 columns: a bar of 32 cells and its percentage fill 39.
    const std::vector<std::string> expected = {
        "Pobieranie plik.dll", bar(12, 20, " 40%"), "R&D 100%", bar(8, 24, " 25%"), "1 B",
    };
    EXPECT_EQ(texts_of(lines), expected);
    using Kind = BlockLine::Kind;
    const Kind kinds[] = {Kind::text, Kind::bar, Kind::text, Kind::bar, Kind::transfer};
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].kind, kinds[i]) << i;
    EXPECT_TRUE(shows_progress(window));
}

// However narrow the terminal, no line wraps and no figure is cut: a bar narrows and then
// leaves its percentage alone, the transfer's line leaves out whole parts from its end.
TEST(StatusLines, NarrowTerminalsKeepEveryLineShorterAndTheFiguresWhole) {
    const std::vector<ControlView> view = {{nullptr, ControlKind::text, std::string(100, 'x')},
                                           {nullptr, ControlKind::progress_bar, "", false, 97}};
    const std::vector<std::string> transfer = {"1.0 MiB", " of 4.0 MiB", ", 512.0 KiB/s",
                                               ", 0:06 left"};
    struct Case {
        int columns;
        std::string bar;
        std::string transfer;
    };
    const Case cases[] = {
        {120, bar(48, 2, " 97%"), "1.0 MiB of 4.0 MiB, 512.0 KiB/s, 0:06 left"}, // widest bar
        {44, bar(34, 2, " 97%"), "1.0 MiB of 4.0 MiB, 512.0 KiB/s, 0:06 left"},
        {40, bar(31, 1, " 97%"), "1.0 MiB of 4.0 MiB, 512.0 KiB/s"},
        {20, bar(11, 1, " 97%"), "1.0 MiB of 4.0 MiB"},
        {12, bar(3, 1, " 97%"), "1.0 MiB"},
        {11, " 97%", "1.0 MiB"}, // no room for a bar of four cells
        {6, " 97%", ""},
    };
    for (const Case& c : cases) {
        const std::vector<BlockLine> lines = status_lines(view, transfer, c.columns);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].text, std::string(std::min(100, c.columns - 1), 'x')) << c.columns;
        EXPECT_EQ(lines[1].text, c.bar) << c.columns;
        EXPECT_EQ(lines[2].text, c.transfer) << c.columns;
        for (const BlockLine& line : lines)
            EXPECT_LT(static_cast<int>(line.text.size()), c.columns) << line.text;
    }
}

namespace {

// A terminal that writes into a pipe (80 columns, as one that does not say) and what it wrote.
class PipedTerminal {
public:
    explicit PipedTerminal(bool moves_cursor) {
        if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
        terminal_.emplace(-1, fds_[1], TerminalEncoding("UTF-8"), moves_cursor);
    }
    ~PipedTerminal() {
        terminal_.reset();
        close(fds_[0]);
        close(fds_[1]);
    }
    Terminal& operator*() { return *terminal_; }
    Terminal* operator->() { return &*terminal_; }
    // What was written since the last call.
    std::string take() {
        std::string out;
        char buffer[4096];
        ssize_t n;
        while ((n = read(fds_[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(n));
        return out;
    }

private:
    int fds_[2] = {-1, -1};
    std::optional<Terminal> terminal_;
};

std::vector<BlockLine> progress_lines(const char* status) {
    using Kind = BlockLine::Kind;
    return {{Kind::text, status},
            {Kind::bar, bar_line(40, 80), 40},
            {Kind::text, "Total"},
            {Kind::bar, bar_line(97, 80), 97},
            {Kind::transfer, "1 B of 4 B"}};
}

std::string rows(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\033[K\r\n";
    return out;
}

} // namespace

// The run's end is the block's last frame: the bars full for a run that did all of it, where
// they stood for one that failed or was stopped, and how it ended in the transfer's place. The
// window's last texts still come in; lines printed after the end follow below the block once
// it stands (when its window goes, or when the stop message is answered), never above it.
TEST(RunEnd, TheBlockEndsOnTheRunsEndAndTheLinesAfterItFollowBelow) {
    const std::string full = bar_line(100, 80), at40 = bar_line(40, 80), at97 = bar_line(97, 80);
    struct Case {
        const char* what;
        bool moves_cursor;
        bool complete;
        bool during_the_stop_message;
        std::string how;
        std::string shown; // after the block's first drawing
    };
    const Case cases[] = {
        {"a whole run", true, true, false, "Update ended: updated",
         "\r\033[5A" + rows({"Downloading b.dll", full, "Total", full, "Update ended: updated"}) +
             "\r\033[5A" +
             rows({"Downloading c.dll", full, "Total", full, "Update ended: updated", "Summary"})},
        {"a failed run", true, false, false, "Update ended: error",
         "\r\033[5A" + rows({"Downloading b.dll", at40, "Total", at97, "Update ended: error"}) +
             "\r\033[5A" +
             rows({"Downloading c.dll", at40, "Total", at97, "Update ended: error", "Summary"})},
        // The stop message took the screen: the block is drawn anew below it.
        {"a stopped run", true, false, true, "Update ended: stopped",
         rows({"Downloading b.dll", at40, "Total", at97, "Update ended: stopped", "Summary"})},
        {"a whole run, plain", false, true, false, "Update ended: updated",
         "Downloading c.dll\n" + full + "\n" + full + "\nUpdate ended: updated\nSummary\n"},
        {"a failed run, plain", false, false, false, "Update ended: error",
         "Downloading c.dll\n" + at40 + "\n" + at97 + "\nUpdate ended: error\nSummary\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PipedTerminal terminal(c.moves_cursor);
        int window_object = 0;
        const HWND window = reinterpret_cast<HWND>(&window_object);
        terminal->show_block(window, progress_lines("Downloading b.dll"));
        terminal.take();
        std::string shown;
        if (c.during_the_stop_message) {
            Terminal::Conversation stop(*terminal);
            terminal->end_block(c.how, c.complete);
            terminal->print_line("Summary");
            terminal->show_block(window, progress_lines("Downloading c.dll"));
            EXPECT_EQ(terminal.take(), ""); // nothing lands in the question
        } else {
            terminal->end_block(c.how, c.complete);
            // The window's last tick, then the summary, which waits for the block to stand.
            terminal->show_block(window, progress_lines("Downloading c.dll"));
            terminal->print_line("Summary");
            shown = terminal.take();
            EXPECT_EQ(shown.find("Summary"), std::string::npos) << shown;
            terminal->show_block(window, progress_lines("Downloading c.dll"));
            terminal->release_block(window);
        }
        shown += terminal.take();
        EXPECT_EQ(shown, c.shown);
        // The block stands for good: no window draws one again.
        terminal->show_block(window, progress_lines("Downloading d.dll"));
        terminal->release_block(window);
        EXPECT_EQ(terminal.take(), "");
    }
}
