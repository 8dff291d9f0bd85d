/*
 * Registers the application object as it is constructed, then lets AfxWinMain find it, give it its
 * arguments and run it until WM_QUIT.
 */
#include "framework/win_app.h"

#include "win32/command_line.h"
#include "win32/user.h"

namespace {

CWinApp* g_app = nullptr;

// The command line after the program's name and the blanks that follow it.
LPSTR arguments_of(LPSTR line) {
    // Blanks inside quotes do not end the name: "C:\My App\a.exe" /x gives /x.
    bool quoted = false;
    while (*line && (quoted || (*line != ' ' && *line != '\t'))) {
        if (*line == '"') quoted = !quoted;
        ++line;
    }
    while (*line == ' ' || *line == '\t')
        ++line;
    return line;
}

} // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR lpszAppName) : m_pszAppName(lpszAppName) {
    g_app = this;
}

CWinApp::~CWinApp() {
    // A later object may have taken the place; it is left registered.
    if (g_app == this) g_app = nullptr;
}

int CWinApp::Run() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // WM_QUIT ends the loop and carries the exit code in wParam.
    m_nExitCode = static_cast<int>(msg.wParam);
    return ExitInstance();
}

CWinApp* AfxGetApp() {
    return g_app;
}

void AfxEnableControlContainer() {}

int AfxWinMain() {
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    app->m_lpCmdLine = arguments_of(GetCommandLineA());
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}
