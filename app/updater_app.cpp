#include "app/updater_app.h"

#include "app/command_switches.h"
#include "app/first_run.h"
#include "app/language_choice.h"
#include "app/single_instance_guard.h"
#include "app/updater_dlg.h"
#include "app/write_test.h"
#include "catalog/message_catalog.h"
#include "files/file_access.h"
#include "launcher/launcher.h"
#include "settings/install_folder.h"
#include "update/progress.h"
#include "win32/crt.h"
#include "win32/environment.h"

#include <memory>

namespace {

constexpr DWORD kModulePathSize = 2048;
constexpr const char* kConfigName = "TovoLiteGuard.cfg";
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

} // namespace

BEGIN_MESSAGE_MAP(CTovoLiteGuardUpdaterApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL CTovoLiteGuardUpdaterApp::InitInstance() {
    // The language of every text, fixed before any window or thread exists.
    g_iLang = LanguageOfThisRun();

    InitCommonControls();
    CWinApp::InitInstance();
    AfxEnableControlContainer();

    // One instance per program file. A claim that finds the name taken (two starts at the
    // same instant) ends like a second instance: two runs never update one folder at once.
    SingleInstanceGuard guard;
    guard.DetectOsClass();
    const std::string name = guard.SystemName(MakeInstanceName(ModulePath().c_str()));
    if (guard.IsRunning(name.c_str())) return FALSE;
    if (guard.Claim(name.c_str()) == static_cast<int>(ERROR_ALREADY_EXISTS)) return FALSE;

    const CommandSwitches switches = ReadCommandSwitches(m_lpCmdLine ? m_lpCmdLine : "");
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
        InstallIntoInstallFolder(image.data.get(), image.size);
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
    if (!PathExists(kConfigName) && !AskProxyOnFirstRun()) return;
    WriteWholeFile(kWorkingCopy, image, size);
    RunProgram(kWorkingCopy, startup ? "/nocopy /startup" : "/nocopy", ".", 0);
}

// A start folder that cannot be written: the updater installs itself into the scanner's
// installation folder and starts itself there, where the sequence begins again.
void CTovoLiteGuardUpdaterApp::InstallIntoInstallFolder(const char* image, int size) {
    if (!PathExists(kConfigName) && !AskProxyOnFirstRun()) return;
    std::string target;
    GetInstallFolder(target);
    _chdir(target.c_str());
    JoinPath(target, kInstalledName);
    WriteWholeFile(target.c_str(), image, size);
    RunProgram(target.c_str(), "", ".", 0);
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
    m_nExitCode = g_UpdateProgress.bUnverified ? 3 : g_UpdateProgress.bErrorShown ? 1 : 0;
}
