// Numbers of the program's resources and of the controls in its dialog templates.
#pragma once

#include "win32/base.h"

// Pictures.
constexpr UINT IDR_MAINFRAME = 128; // the program icon
constexpr UINT IDB_MARK = 135;      // the small mark at the main window's bottom left
constexpr UINT IDB_BANNER = 139;    // the main window's banner

// The main update window.
constexpr UINT IDD_TOVOLITEGUARDUPDATER_DIALOG = 102;
constexpr int IDC_PROGRESS_GROUP = 1000;
constexpr int IDC_PROGRESS_FILE = 1001;
constexpr int IDC_STATUS = 1002;
constexpr int IDC_PROGRESS_OVERALL = 1003;
constexpr int IDC_STOP = 1004;
constexpr int IDC_OVERALL_LABEL = 1006;
constexpr int IDC_BANNER = 1020;

// The proxy settings dialog.
constexpr UINT IDD_WEB_SETTINGS = 138;
constexpr int IDC_PROXY_GROUP = 1010;
constexpr int IDC_ADDRESS_LABEL = 1011;
constexpr int IDC_USER_LABEL = 1012;
constexpr int IDC_PASSWORD_LABEL = 1013;
constexpr int IDC_PORT_LABEL = 1014;
constexpr int IDC_ADDRESS = 1015;
constexpr int IDC_USER = 1016;
constexpr int IDC_PASSWORD = 1017;
constexpr int IDC_PORT = 1018;
constexpr int IDC_PROXY_NOTE = 1019;
