// A program with the windows a headless run shows in words: a progress window (a status text
// and two bars, while an HTTP body seems to arrive), a form with two text fields, a password
// field and a number field that refuses anything but digits, and message boxes. It runs the
// parts named on its command line ("progress", "form", "boxes") and writes what each ended
// with on standard output; the terminal forms tests watch it on a pseudo-terminal.
//   terminal_probe [--port TEXT] PART...
#include "net/transfer_meter.h"
#include "win32/controls.h"
#include "win32/dialog.h"
#include "win32/message_box.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// The progress window: 20 ticks of 20 ms, each with 5 % more of a 1,000,000-byte body.
constexpr int kStatus = 101, kFileBar = 102, kTotalLabel = 103, kTotalBar = 104;
constexpr UINT kTickMs = 20;
constexpr int kTicks = 20;
// Must divide evenly by kTicks: each tick adds 50,000 bytes, so the last one lands exactly on the
// announced length.
constexpr std::size_t kBodyLength = 1'000'000;

const DLGITEMTEMPLATEDATA kProgressItems[] = {
    {WC_STATIC, kStatus, "Przygotowanie", SS_LEFT | WS_VISIBLE, 0, 8, 8, 200, 9, 0},
    {PROGRESS_CLASSA, kFileBar, "", WS_VISIBLE, 0, 8, 20, 200, 7, 0},
    {WC_STATIC, kTotalLabel, "Post\xEAp aktualizacji", SS_LEFT | WS_VISIBLE, 0, 8, 32, 200, 9, 0},
    {PROGRESS_CLASSA, kTotalBar, "", WS_VISIBLE, 0, 8, 44, 200, 7, 0},
};
const DLGTEMPLATEDATA kProgress = {WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                   0,
                                   0,
                                   0,
                                   220,
                                   60,
                                   "Probe progress",
                                   "MS Shell Dlg",
                                   8,
                                   kProgressItems,
                                   std::size(kProgressItems)};

// Global because main reads tick after the dialog has gone. The meter in body is made in
// WM_INITDIALOG and dropped on the last tick, so it exists just while the body seems to arrive.
struct Progress {
    int tick = 0;
    std::optional<plat::net::BodyMeter> body;
} g_progress;

INT_PTR CALLBACK progress_proc(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SetTimer(dialog, 1, kTickMs, nullptr);
        g_progress.body.emplace();
        g_progress.body->set_length(kBodyLength);
        return TRUE;
    case WM_TIMER: {
        const int tick = ++g_progress.tick;
        g_progress.body->add(kBodyLength / kTicks);
        SetDlgItemTextA(dialog, kStatus, "Pobieranie probe.bin");
        // Multiplying before dividing keeps the steps: tick / kTicks alone would be 0 until the
        // last tick. In the default range of 0 to 100 this bar moves by 5 up to 100, while the
        // total bar ends half full at 50, its steps rounded down (2 for the first tick).
        SendDlgItemMessageA(dialog, kFileBar, PBM_SETPOS, static_cast<WPARAM>(tick * 100 / kTicks),
                            0);
        SendDlgItemMessageA(dialog, kTotalBar, PBM_SETPOS, static_cast<WPARAM>(tick * 50 / kTicks),
                            0);
        if (tick == kTicks) {
            // The meter goes before the dialog ends. IDOK is 1, so main prints "progress 1 ticks
            // 20".
            g_progress.body.reset();
            EndDialog(dialog, IDOK);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// The form.
constexpr int kAddress = 201, kPort = 202, kUser = 203, kPassword = 204;

// Each edit field follows the static that labels it. Neither button is a BS_DEFPUSHBUTTON, so the
// template marks no default.
const DLGITEMTEMPLATEDATA kFormItems[] = {
    {WC_BUTTON, 200, "Ustawienia &proxy", BS_GROUPBOX | WS_VISIBLE, 0, 4, 4, 250, 90, 0},
    {WC_STATIC, 210, "Adres :", SS_LEFT | WS_VISIBLE, 0, 10, 16, 60, 9, 0},
    {WC_EDIT, kAddress, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 80, 14, 100,
     12, 0},
    {WC_STATIC, 211, "Port :", SS_LEFT | WS_VISIBLE, 0, 10, 30, 60, 9, 0},
    {WC_EDIT, kPort, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 80, 28, 100, 12,
     0},
    {WC_STATIC, 212, "U\xBFytkownik :", SS_LEFT | WS_VISIBLE, 0, 10, 44, 60, 9, 0},
    {WC_EDIT, kUser, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 80, 42, 100, 12,
     0},
    {WC_STATIC, 213, "Has\xB3o :", SS_LEFT | WS_VISIBLE, 0, 10, 58, 60, 9, 0},
    {WC_EDIT, kPassword, "", ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0,
     80, 56, 100, 12, 0},
    {WC_STATIC, 214, "Uwaga: bez serwera proxy naci\x9Cnij Dalej.", SS_LEFT | WS_VISIBLE, 0, 10, 74,
     200, 9, 0},
    {WC_BUTTON, IDCANCEL, "Anuluj", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 4, 100, 50, 14, 0},
    {WC_BUTTON, IDOK, "Dalej >", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 200, 100, 50, 14, 0},
};
const DLGTEMPLATEDATA kForm = {WS_POPUP | WS_CAPTION | WS_VISIBLE,
                               0,
                               0,
                               0,
                               260,
                               120,
                               "Probe form",
                               "MS Shell Dlg",
                               8,
                               kFormItems,
                               std::size(kFormItems)};

// Filled by --port, which must therefore stand before "form" on the command line; left empty, the
// form opens with a port it would refuse.
std::string g_initial_port;
// Address, port, user and password, in the order of ids in form_proc and of the printf in main.
// They are written on an accepted OK, so a first form that is cancelled prints four empty values.
std::string g_values[4];

// A text longer than 255 bytes is cut to fit the buffer with its terminator.
std::string field(HWND dialog, int id) {
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

INT_PTR CALLBACK form_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemTextA(dialog, kUser, "guest");
        SetDlgItemTextA(dialog, kPort, g_initial_port.c_str());
        return TRUE;
    case WM_COMMAND:
        // WM_COMMAND also brings notifications from the edit fields; their ids match neither
        // button and the TRUE below swallows them.
        if (LOWORD(wparam) == IDOK) {
            // As a data exchange of a number does: no digits first, no number.
            const std::string port = field(dialog, kPort);
            // Just the first character is tested: "80x" passes, while "", "-5" and " 80" are
            // refused.
            if (port.empty() || port[0] < '0' || port[0] > '9') {
                MessageBoxA(dialog, "Please enter a positive integer.", "",
                            MB_OK | MB_ICONEXCLAMATION);
                HWND control = GetDlgItem(dialog, kPort);
                // Focus and a full selection let the next typing replace the refused text. The
                // return skips EndDialog, so the form stays open with g_values untouched.
                SetFocus(control);
                SendMessageA(control, EM_SETSEL, 0, -1);
                return TRUE;
            }
            // The fields have to be read here, since the controls are gone when
            // DialogBoxIndirectParamA returns.
            const int ids[] = {kAddress, kPort, kUser, kPassword};
            for (int i = 0; i < 4; ++i)
                g_values[i] = field(dialog, ids[i]);
            EndDialog(dialog, IDOK);
        }
        if (LOWORD(wparam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string part = argv[i];
        // A --port with nothing after it fails this test, matches no part and is passed over like
        // an unknown word.
        if (part == "--port" && i + 1 < argc) {
            g_initial_port = argv[++i];
        } else if (part == "progress") {
            const INT_PTR result =
                DialogBoxIndirectParamA(nullptr, &kProgress, nullptr, progress_proc, 0);
            std::printf("progress %d ticks %d\n", static_cast<int>(result), g_progress.tick);
        } else if (part == "form") {
            const INT_PTR result = DialogBoxIndirectParamA(nullptr, &kForm, nullptr, form_proc, 0);
            std::printf("form %d address=%s port=%s user=%s password=%s\n",
                        static_cast<int>(result), g_values[0].c_str(), g_values[1].c_str(),
                        g_values[2].c_str(), g_values[3].c_str());
        } else if (part == "boxes") {
            const int yes_no = MessageBoxA(nullptr, "Czy u\xBFy\xE6 serwera proxy?",
                                           "Probe question", MB_YESNO | MB_ICONQUESTION);
            const int ok = MessageBoxA(nullptr, "Gotowe.", "Probe note", MB_OK);
            // MB_DEFBUTTON2 makes No the default, so a plain Enter answers 7 (IDNO). Yes, OK and
            // that Enter print "boxes 6 1 7".
            const int three =
                MessageBoxA(nullptr, "Zapisa\xE6?", "Probe choice", MB_YESNOCANCEL | MB_DEFBUTTON2);
            std::printf("boxes %d %d %d\n", yes_no, ok, three);
        }
        // Standard output is usually fully buffered when it is not a terminal; flushing here shows
        // a watcher one part's result before the next part starts.
        std::fflush(stdout);
    }
    return 0;
}
