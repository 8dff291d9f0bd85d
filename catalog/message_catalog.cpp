#include "catalog/message_catalog.h"

#include "win32/message_box.h"

int g_iLang = 0;

// Escapes are closed with "" where the next letter could be read as a hex digit.
const MessageCatalogRow MessageCatalog[] = {
    {0, {"About TovoLiteGuardUpdater", "About TovoLiteGuardUpdater", "", ""}},
    {1, {"Aktualizacja TovoLiteGuard", "TovoLiteGuard Update", "", ""}},
    {2, {"Przerwij", "Stop", "", ""}},
    {3, {"Aktualizacja...", "Update...", "", ""}},
    {4, {"Aktualizacja", "Update progress", "", ""}},
    {5, {"Pobieranie aktualizacji...", "Update downloading...", "", ""}},
    {6,
     {"B\xB3\xB9"
      "d aktualizacji TovoLiteGuard",
      "Error updating TovoLiteGuard", "", ""}},
    {7,
     {"B\xB3\xB9"
      "d",
      "Error", "", ""}},
    {8, {"Pobieranie ", "Downloading ", "", ""}},
    {9,
     {"B\xB3\xB9"
      "d po\xB3\xB9"
      "czenia z serwerem aktualizacji",
      "Unable do connect the update server", "", ""}},
    {10,
     {"Pobieranie aktualizacji zostanie przerwane. Pliki, kt\xF3re nie zosta\xB3y pobrane teraz, "
      "zostan\xB9 pobrane przy kolejnym uruchomieniu programu.",
      "Updating stopped. The files remining will be downloaded next time you execute the "
      "application.",
      "", ""}},
    {11, {"Przerwanie pobierania", "Stop the download", "", ""}},
    {12,
     {"TovoLiteGuard - Wyb\xF3r folderu", "TovoLiteGuard - Select the installation folder", "",
      ""}},
    {13, {"Anuluj", "Cancel", "", ""}},
    {14, {"Folder instalacyjny TovoLiteGuard", "TovoLiteGuard installation folder", "", ""}},
    {15, {"Post\xEAp aktualizacji", "Update progress", "", ""}},
    {16, {"Pobieranie bibliotek systemowych...", "Downloading system libraries...", "", ""}},
    {50, {"Wyszukiwanie serwera aktualizacji...", "Looking for the update server...", "", ""}},
    // Message box buttons, from IDOK (60) to IDNO (66), in the system's language.
    {60, {"OK", "OK", "", ""}},
    {61, {"Anuluj", "Cancel", "", ""}},
    {62, {"&Przerwij", "&Abort", "", ""}},
    {63,
     {"P&on\xF3w pr\xF3"
      "b\xEA",
      "&Retry", "", ""}},
    {64, {"&Ignoruj", "&Ignore", "", ""}},
    {65, {"&Tak", "&Yes", "", ""}},
    {66, {"&Nie", "&No", "", ""}},
    {-1, {nullptr, nullptr, nullptr, nullptr}},
};

namespace {

constexpr int kFirstButtonText = 60; // the text of IDOK; the other buttons follow in order

// Message boxes name their buttons in the system's language, from the table above.
const char* ButtonName(int button, BOOL polish) {
    if (button < IDOK || button > IDNO) return nullptr;
    return LookupText(polish ? 0 : 1, kFirstButtonText + button - IDOK);
}
const bool g_bButtonNamesGiven = (SetMessageBoxButtonNames(ButtonName), true);

} // namespace

const char* LookupText(unsigned language, int number) {
    if (language > 3) return nullptr;
    for (const MessageCatalogRow* row = MessageCatalog; row->iNumber != -1; ++row) {
        if (row->iNumber == number) return row->pTexts[language];
    }
    return nullptr;
}

const char* GetText(int number) {
    unsigned language = static_cast<unsigned>(g_iLang);
    if (language >= 4) language = 0;
    return LookupText(language, number);
}
