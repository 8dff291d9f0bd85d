// CWinApp: the application object. The program defines exactly one global object of a class
// derived from it; the framework's entry point runs its InitInstance.
#pragma once

#include "framework/cmd_target.h"

class CWnd;

constexpr UINT ID_HELP = 57670; // 0xE146

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    // The program's start-up; FALSE ends the program at once.
    virtual BOOL InitInstance() { return TRUE; }
    // The application's message loop, run when InitInstance answered TRUE; the exit status.
    virtual int Run();
    virtual int ExitInstance() { return m_nExitCode; }

    void OnHelp() {} // there is no help file

    LPCSTR m_pszAppName;
    CWnd* m_pMainWnd = nullptr;  // the window the application shows, when it says so
    LPSTR m_lpCmdLine = nullptr; // the command line after the program's name
    HINSTANCE m_hInstance = nullptr;
    int m_nExitCode = 0;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
// Kept for the program's start-up; controls need no container of their own here.
void AfxEnableControlContainer();

// The framework's start-up, called by the program entry: gives the application its command
// line and runs it. Returns the process's exit status.
int AfxWinMain();
