// The values of "TovoLiteGuard.cfg" in the current directory, the configuration file that the
// updater shares with the scanner. A record starts with the defaults, is loaded (which writes
// the file back at once) and saves itself again when it goes away.
#pragma once

#include "win32/base.h"

#include <string>

// The configuration file's name; the file lies in the current directory.
constexpr const char* kConfigFileName = "TovoLiteGuard.cfg";

// The language index of a system language, the default of every run: 0 (Polish) when the
// system's language is Polish (1045), else 1 (English).
int LanguageOfSystem(LANGID systemLanguage);

class Settings {
public:
    Settings();
    // Saves the record.
    ~Settings();
    // Each record saves once more when it goes away; copies would save twice.
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Reads the file into the record (fields whose keys the file lacks keep their values),
    // then saves it, so that the file afterwards holds all sixteen lines.
    void Load();
    // 1 when the file was written completely; 0 when it could not be, or when the text would
    // exceed 4095 bytes (the file is then left as it was).
    int Save();
    // Sets the fields whose keys the text holds, as Load does with the file's text.
    void ReadValues(const char* text);

    // Scanner options, carried unchanged.
    int iAction1 = 0;
    int iAction2 = 4;
    int iHeur = 2;
    int bArchives = 1;
    int bConverters = 1;
    int bUpdate = 1;
    int bDesktop = 0;
    int bMActivate = 1;
    int bRunTovoCheck = 1;
    // 0 Polish, 1 English; by default the system's language.
    int iLang;
    // The proxy of every HTTP transfer. The password is kept as typed: the scanner reads it
    // from the same file.
    int bUseProxy = 0;
    std::string ProxyAdres;
    std::string ProxyUser;
    std::string ProxyPass;
    int ProxyPort = 0;
};
