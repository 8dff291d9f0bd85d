#include "app/updater_app.h"

#include "app/command_switches.h"
#include "app/exit_status.h"
#include "app/first_run.h"
#include "app/folder_write_check.h"
#include "app/language_choice.h"
#include "app/proxy_switch.h"
#include "app/single_instance_guard.h"
#include "app/updater_dlg.h"
#include "app/usage.h"
#include "catalog/message_catalog.h"
#include "catalog/text_inserts.h"
#include "files/file_access.h"
#include "launcher/foreground_run.h"
#include "launcher/launcher.h"
#include "settings/install_folder.h"
#include "settings/settings.h"
#include "update/progress.h"
#include "win32/console.h"
#include "win32/crt.h"
#include "win32/environment.h"
#include "win32/message_box.h"

#include <memory>

namespace {

constexpr DWORD kModulePathSize = 2048;
constexpr const char* kScannerEngine = "tnmaster.dll";
constexpr const char* kProductFolder = "TovoLiteGuard";
constexpr const char* kWorkingCopy = "tlgupd.exe";
constexpr const char* kInstalledName = "tovoliteguardupdater.exe";

// A whole file as ReadWholeFile hands it out: its bytes and a zero byte behind them.
struct WholeFile {
    std::unique_ptr<char[]> data;
    int size = 0;
};

bool Read(const char* name, WholeFile& file) {
    char* data = nullptr;
    if (!ReadWholeFile(name, &data, &file.size)) return false;
    file.data.reset(data);
    return true;
}

std::string ModulePath() {
    char path[kModulePathSize] = "";
    GetModuleFileNameA(nullptr, path, kModulePathSize);
    return path;
}

std::string CurrentFolder() {
    char folder[kModulePathSize] = "";
    return getcwd(folder, static_cast<int>(kModulePathSize)) ? folder : "";
}

// A start that finds a run of the same program says so where a terminal or a log sees it;
// no box: the running one is on the screen already.
void SayAnotherRunIsGoing(const std::string& modulePath) {
    const std::size_t lastSeparator = modulePath.rfind('\\');
    const std::string text =
        GetTextWith(kTextAnotherRun, {modulePath.substr(0, lastSeparator)}) + "\n";
    WriteConsoleA(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                  nullptr, nullptr);
}

// The working copy's status: what its run came to.
int RunExitStatus() {
    if (g_UpdateProgress.bServerPaused) return kExitServerPause;
    if (g_UpdateProgress.bUnverified) return kExitUnverified;
    return g_UpdateProgress.bErrorShown ? kExitError : kExitSuccess;
}

// A copy that could not be written is shown as the program shows its other errors: a box in
// a window, a line on standard error on a terminal and unattended.
void ReportCopyNotWritten(const std::string& path) {
    MessageBoxA(nullptr, GetTextWith(kTextCopyNotWritten, {path}).c_str(),
                GetText(kTextErrorCaption), MB_OK | MB_ICONERROR);
}

} // namespace

BEGIN_MESSAGE_MAP(CTovoLiteGuardUpdaterApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL CTovoLiteGuardUpdaterApp::InitInstance() {
    const char* commandLine = m_lpCmdLine ? m_lpCmdLine : "";
    // "--help", "--version" and an unknown option are answered and nothing else happens.
    const CommandOption option = ReadCommandOption(commandLine);
    if (option.request != CommandRequest::run) {
        m_nExitCode = AnswerCommandOption(option);
        return FALSE;
    }

    // The language of every text, fixed before any window or thread exists.
    g_iLang = LanguageOfThisRun();

    InitCommonControls();
    CWinApp::InitInstance();
    AfxEnableControlContainer();

    const CommandSwitches switches = ReadCommandSwitches(commandLine);
    if (switches.bProxy) {
        m_nExitCode = EditProxySettings() ? 0 : 1;
        return FALSE;
    }

    // One instance per program file. A claim that finds the name taken (two starts at the
    // same instant) ends like a second instance: two runs never update one folder at once.
    SingleInstanceGuard guard;
    guard.DetectOsClass();
    const std::string name = guard.SystemName(ModulePath());
    if (guard.IsRunning(name.c_str()) ||
        guard.Claim(name.c_str()) == static_cast<int>(ERROR_ALREADY_EXISTS)) {
        SayAnotherRunIsGoing(ModulePath());
        return FALSE;
    }

    if (switches.bStartup) g_bStartup = 1;
    const std::string modulePath = ModulePath();
    if (switches.bNoCopy)
        RunUpdateHere(modulePath);
    else
        InstallOrCopy(modulePath, switches.bStartup);
    return FALSE;
}

// Not the working copy: writes the program where it belongs and starts it there. A program
// whose own file cannot be read runs the update in place instead.
void CTovoLiteGuardUpdaterApp::InstallOrCopy(const std::string& modulePath, bool startup) {
    WholeFile image;
    if (modulePath.empty() || !Read(modulePath.c_str(), image)) {
        RunUpdateHere(modulePath);
        return;
    }
    if (CanWriteHere(""))
        CopyAndStartWorkingCopy(image.data.get(), image.size, CString(modulePath).MakeUpper(),
                                startup);
    else
        InstallIntoInstallFolder(image.data.get(), image.size, modulePath);
}

// A writable start folder. One that is no scanner installation (and not already a folder
// named like the product, nor a working copy's) gets a "TovoLiteGuard" folder below it, where
// the first run's question is asked and the copy is made.
void CTovoLiteGuardUpdaterApp::CopyAndStartWorkingCopy(const char* image, int size,
                                                       const CString& upperPath, bool startup) {
    const bool placed = upperPath.Find("TOVOLITEGUARD\\") >= 0 || upperPath.Find("TLGUPD.EXE") >= 0;
    if (!placed && !PathExists(kScannerEngine)) {
        _mkdir(kProductFolder);
        _chdir(kProductFolder);
        if (!AskProxyOnFirstRun()) {
            _chdir("..");
            _rmdir(kProductFolder);
            return;
        }
    }
    if (!PathExists(kConfigFileName) && !AskProxyOnFirstRun()) return;
    // Only the copy just written is started: after a failed write (a full disk) the file of
    // that name may be a copy an older version left behind.
    if (!WriteWholeFile(kWorkingCopy, image, size)) {
        std::string copy = CurrentFolder();
        JoinPath(copy, kWorkingCopy);
        ReportCopyNotWritten(copy);
        m_nExitCode = kExitError;
        return;
    }
    StartNext(kWorkingCopy, startup ? "/nocopy /startup" : "/nocopy");
}

// A start folder that cannot be written: the updater installs itself into the scanner's
// installation folder and starts itself there, where the sequence begins again.
//
// The installed updater is started only when it was written, and never when it is this very
// program: a read-only installation folder would otherwise start one copy after another, each
// failing to write and starting the next.
void CTovoLiteGuardUpdaterApp::InstallIntoInstallFolder(const char* image, int size,
                                                        const std::string& modulePath) {
    if (!PathExists(kConfigFileName) && !AskProxyOnFirstRun()) return;
    std::string folder;
    GetInstallFolder(folder);
    const bool entered = _chdir(folder.c_str()) == 0;
    std::string target = folder;
    JoinPath(target, kInstalledName);
    // The folder's own spelling, once there, tells whether the target is this program.
    std::string spelled = entered ? CurrentFolder() : folder;
    JoinPath(spelled, kInstalledName);
    if (spelled == modulePath || !WriteWholeFile(target.c_str(), image, size)) {
        ReportCopyNotWritten(spelled);
        m_nExitCode = kExitError;
        return;
    }
    // A folder the write made is where the installed updater runs.
    if (!entered) _chdir(folder.c_str());
    StartNext(target.c_str(), "");
}

// Started on a terminal, the command lasts as long as the chain it starts: it waits for the
// program, passes Ctrl-C on to it and ends with its exit status, so a script sees how the
// update went. Elsewhere the program is started and this process ends.
void CTovoLiteGuardUpdaterApp::StartNext(const char* program, const char* parameters) {
    if (!StartedOnATerminal()) {
        RunProgram(program, parameters, ".", 0);
        return;
    }
    const int status = RunProgramInForeground(program, parameters, ".");
    m_nExitCode = status < 0 ? kExitError : status;
}

// The working copy: the update runs in the folder of the program's own file, whatever the
// current directory was. The exit status tells a script whether the run showed an error (1),
// or ended without a release it could verify as current (3).
void CTovoLiteGuardUpdaterApp::RunUpdateHere(const std::string& modulePath) {
    const std::size_t lastSeparator = modulePath.rfind('\\');
    if (lastSeparator != std::string::npos && lastSeparator > 0)
        _chdir(modulePath.substr(0, lastSeparator).c_str());
    CTovoLiteGuardUpdaterDlg dialog;
    dialog.DoModal();
    m_nExitCode = RunExitStatus();
}
