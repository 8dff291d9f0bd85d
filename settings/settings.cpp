#include "settings/settings.h"

#include "files/file_access.h"
#include "settings/config_keys.h"
#include "win32/environment.h"

#include <string_view>

namespace {

// The first of the file's sixteen lines; no key name occurs in it.
constexpr std::string_view header = "[TovoLiteGuard]";
// The file's text never exceeds what the scanner's own reader takes.
constexpr std::size_t max_text = 4095;
constexpr LANGID polish = 1045; // 0x0415

void add_line(std::string& text, std::string_view key, std::string_view value) {
    text += "\r\n";
    text += key;
    text += '=';
    // A text value ends where a load would end it, so the file keeps its sixteen lines.
    text += value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
}

void add_line(std::string& text, std::string_view key, int value) {
    add_line(text, key, std::to_string(value));
}

} // namespace

int LanguageOfSystem(LANGID systemLanguage) {
    return systemLanguage == polish ? 0 : 1;
}

Settings::Settings() : iLang(LanguageOfSystem(GetSystemDefaultLangID())) {}

Settings::~Settings() {
    Save();
}

void Settings::Load() {
    char* text = nullptr;
    int size = 0;
    if (ReadWholeFile(kConfigFileName, &text, &size)) {
        ReadValues(text);
        delete[] text;
    }
    Save();
}

void Settings::ReadValues(const char* text) {
    const struct {
        const char* key;
        int* field;
    } numbers[] = {
        {"iAction1", &iAction1},           {"iAction2", &iAction2}, {"bArchives", &bArchives},
        {"bConverters", &bConverters},     {"iHeur", &iHeur},       {"bUpdate", &bUpdate},
        {"bDesktop", &bDesktop},           {"iLang", &iLang},       {"bMActivate", &bMActivate},
        {"bRunTovoCheck", &bRunTovoCheck},
    };
    int number = 0;
    std::string value;
    for (const auto& n : numbers)
        if (ReadIntKey(text, n.key, number)) *n.field = number;
    if (ReadTextKey(text, "ProxyAdres", value)) ProxyAdres = value;
    if (ReadIntKey(text, "ProxyPort", number)) ProxyPort = number;
    if (ReadTextKey(text, "ProxyUser", value)) ProxyUser = value;
    if (ReadTextKey(text, "ProxyPass", value)) ProxyPass = value;
    if (ReadIntKey(text, "bUseProxy", number)) bUseProxy = number;
}

int Settings::Save() {
    std::string text(header);
    add_line(text, "iAction1", iAction1);
    add_line(text, "iAction2", iAction2);
    add_line(text, "bArchives", bArchives);
    add_line(text, "bConverters", bConverters);
    add_line(text, "iHeur", iHeur);
    add_line(text, "bUpdate", bUpdate);
    add_line(text, "bDesktop", bDesktop);
    add_line(text, "iLang", iLang);
    add_line(text, "bMActivate", bMActivate);
    add_line(text, "bRunTovoCheck", bRunTovoCheck);
    add_line(text, "ProxyAdres", ProxyAdres);
    add_line(text, "ProxyPort", ProxyPort);
    add_line(text, "ProxyUser", ProxyUser);
    add_line(text, "ProxyPass", ProxyPass);
    add_line(text, "bUseProxy", bUseProxy);
    if (text.size() > max_text) return 0;
    // The file holds the proxy password as typed (the scanner reads it from there): made new,
    // it is the user's alone; an existing file keeps the access it was given.
    return WritePrivateFile(kConfigFileName, text.data(), static_cast<int>(text.size()));
}
