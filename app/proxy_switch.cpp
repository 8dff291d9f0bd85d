/*
 * Loads the settings, lets the dialog edit a copy of the proxy values and saves them once it is
 * confirmed.
 */
#include "app/proxy_switch.h"

#include "settings/dlg_web_settings.h"
#include "settings/settings.h"

bool EditProxySettings() {
    Settings settings;
    settings.Load();
    CDlgWebSettings dialog;
    if (settings.bUseProxy) {
        dialog.m_strAddress = settings.ProxyAdres.c_str();
        dialog.m_strUser = settings.ProxyUser.c_str();
        dialog.m_strPassword = settings.ProxyPass.c_str();
        dialog.m_nPort = static_cast<UINT>(settings.ProxyPort);
    }
    // Cancel leaves before any field is copied back and counts as success, so InitInstance ends
    // with status 0.
    if (dialog.DoModal() != IDOK) return true;
    settings.bUseProxy = dialog.m_strAddress.IsEmpty() ? 0 : 1;
    settings.ProxyAdres = dialog.m_strAddress.str();
    settings.ProxyUser = dialog.m_strUser.str();
    settings.ProxyPass = dialog.m_strPassword.str();
    settings.ProxyPort = static_cast<int>(dialog.m_nPort);
    return settings.Save() == 1;
}
