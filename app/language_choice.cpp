/*
 * Settles the language from the system's, then lets the raw text of the configuration file
 * override it without parsing the settings.
 */
#include "app/language_choice.h"

#include "files/file_access.h"
#include "settings/settings.h"
#include "win32/environment.h"

#include <cstring>
#include <memory>

int ChooseLanguage(LANGID systemLanguage, const char* configText) {
    int language = LanguageOfSystem(systemLanguage);
    if (configText) {
        if (std::strstr(configText, "iLang=0")) language = 0;
        if (std::strstr(configText, "iLang=1")) language = 1;
    }
    return language;
}

int LanguageOfThisRun() {
    char* config = nullptr;
    int size = 0;
    const bool read = ReadWholeFile(kConfigFileName, &config, &size) != 0;
    // Owns the buffer until the return, so the text outlives the search in ChooseLanguage.
    const std::unique_ptr<char[]> owned(config);
    return ChooseLanguage(GetSystemDefaultLangID(), read ? config : nullptr);
}
