#include "app/usage.h"

#include "win32/console.h"

#include <string>

#ifndef TLG_PROGRAM_VERSION
#error "TLG_PROGRAM_VERSION must give the program's version"
#endif

namespace {

// Kept word for word with the SYNOPSIS and OPTIONS of tovoliteguardupdater(1).
constexpr const char* kUsage =
    "Usage: tovoliteguardupdater [/startup] [/proxy]\n"
    "       tovoliteguardupdater.exe [/nocopy] [/startup] [/proxy]\n"
    "       tovoliteguardupdater --help | --version\n"
    "\n"
    "  /startup          the run at login: the scanner is not started at the end\n"
    "  /nocopy           run the update in this program's own folder, without a working copy\n"
    "  /proxy, --proxy   change the proxy settings of this folder, then end\n"
    "  -h, --help        show this text\n"
    "  -V, --version     show the version and this text\n"
    "\n"
    "See tovoliteguardupdater(1).\n";

void Print(DWORD stream, const std::string& text) {
    WriteConsoleA(GetStdHandle(stream), text.data(), static_cast<DWORD>(text.size()), nullptr,
                  nullptr);
}

} // namespace

const char* UsageText() {
    return kUsage;
}

int AnswerCommandOption(const CommandOption& option) {
    switch (option.request) {
    case CommandRequest::help:
        Print(STD_OUTPUT_HANDLE, kUsage);
        return 0;
    case CommandRequest::version:
        Print(STD_OUTPUT_HANDLE,
              std::string("tovoliteguardupdater " TLG_PROGRAM_VERSION "\n\n") + kUsage);
        return 0;
    case CommandRequest::refused:
        Print(STD_ERROR_HANDLE,
              "tovoliteguardupdater: unknown option " + option.word + "\n\n" + kUsage);
        return kExitCommandLineError;
    case CommandRequest::run:
        break;
    }
    return 0;
}
