/*
 * Asks with a message box, takes the proxy details from a dialog and puts them into the stored
 * settings.
 */
#include "app/first_run.h"

#include "settings/dlg_web_settings.h"
#include "settings/settings.h"
#include "win32/message_box.h"

namespace {

// Welcome to the installation module; should updates be fetched through a proxy server?
constexpr const char* kWelcomeCaption = "TovoLiteGuard - Witamy";
// clang-format off
constexpr const char* kWelcomeText =
    "Witamy w module instalacyjnym TovoLiteGuard.\r\n\r\n"
    "Czy chcesz, \xBF" "eby TovoLiteGuard pobiera\xB3 aktualizacje korzystaj\xB9" "c z serwera proxy?";
// clang-format on

} // namespace

int AskProxyOnFirstRun() {
    const int answer = MessageBoxA(nullptr, kWelcomeText, kWelcomeCaption, MB_YESNO);
    CDlgWebSettings dialog;
    // The dialog runs only after Yes. No goes straight on, while leaving the dialog without OK
    // returns before the settings are touched.
    if (answer == IDYES && dialog.DoModal() != IDOK) return 0;
    Settings settings;
    // Loaded first, so that the fields not assigned below keep their stored values when saved.
    settings.Load();
    if (!dialog.m_strAddress.IsEmpty()) {
        settings.bUseProxy = 1;
        settings.ProxyAdres = dialog.m_strAddress;
        settings.ProxyUser = dialog.m_strUser;
        settings.ProxyPass = dialog.m_strPassword;
        settings.ProxyPort = static_cast<int>(dialog.m_nPort);
        settings.Save();
    }
    return 1;
}
