#include "app/language_choice.h"

#include <cstring>

int ChooseLanguage(LANGID systemLanguage, const char* configText) {
    int language = systemLanguage == kLanguagePolish ? 0 : 1;
    if (configText) {
        if (std::strstr(configText, "iLang=0")) language = 0;
        if (std::strstr(configText, "iLang=1")) language = 1;
    }
    return language;
}
