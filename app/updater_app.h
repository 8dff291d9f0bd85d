// CTovoLiteGuardUpdaterApp: the application object. Its start-up sequence decides, once per
// process, what this run is: a second instance that leaves at once, a start that installs the
// updater or writes its working copy "tlgupd.exe" and starts it, or the working copy itself,
// which runs the update behind the main window. It always answers FALSE: the process ends
// when the sequence does, with the exit status in m_nExitCode.
#pragma once

#include "framework/afxwin.h"

#include <string>

class CTovoLiteGuardUpdaterApp : public CWinApp {
public:
    CTovoLiteGuardUpdaterApp() = default;

    BOOL InitInstance() override;

private:
    // Steps of the sequence; each ends the sequence (the caller returns FALSE after it). A copy
    // that could not be written is reported and sets the exit status 1.
    void InstallOrCopy(const std::string& modulePath, bool startup);
    void CopyAndStartWorkingCopy(const char* image, int size, const CString& upperPath,
                                 bool startup);
    void InstallIntoInstallFolder(const char* image, int size, const std::string& modulePath);
    void RunUpdateHere(const std::string& modulePath);
    // Starts the next program of the chain in the current directory.
    void StartNext(const char* program, const char* parameters);

    DECLARE_MESSAGE_MAP()
};
