#include "catalog/message_catalog.h"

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
    {30,
     {"Podpisy aktualizacji nie s\xB9 sprawdzone od %s.",
      "Update signatures have not been verified since %s.", "", ""}},
    {31,
     {"Podpisy aktualizacji nie zosta\xB3y jeszcze nigdy sprawdzone.",
      "Update signatures have never been verified.", "", ""}},
    {32,
     {"Nie uda\xB3o si\xEA sprawdzi\xE6 podpis\xF3w aktualizacji; ostatnia sprawdzona "
      "aktualizacja jest wa\xBFna do %s.",
      "Update signatures could not be verified; the last verified update is valid until %s.", "",
      ""}},
    {-1, {nullptr, nullptr, nullptr, nullptr}},
};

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
