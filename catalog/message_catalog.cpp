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
    {30,
     {"Podpisy aktualizacji nie s\xB9 sprawdzone od %1.",
      "Update signatures have not been verified since %1.", "", ""}},
    {31,
     {"Podpisy aktualizacji nie zosta\xB3y jeszcze nigdy sprawdzone.",
      "Update signatures have never been verified.", "", ""}},
    {32,
     {"Nie uda\xB3o si\xEA sprawdzi\xE6 podpis\xF3w aktualizacji; ostatnia sprawdzona "
      "aktualizacja jest wa\xBFna do %1.",
      "Update signatures could not be verified; the last verified update is valid until %1.", "",
      ""}},
    {40,
     {"Port serwera proxy musi by\xE6 liczb\xB9 od 1 do 65535.",
      "The proxy server's port must be a number from 1 to 65535.", "", ""}},
    {41, {"Trwa ju\xBF inna aktualizacja folderu %1.", "Another update of %1 is running.", "", ""}},
    {42,
     {"Nie mo\xBFna zapisa\xE6 programu aktualizacji jako %1.",
      "Unable to write the updater as %1.", "", ""}},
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
    {80,
     {"Serwer aktualizacji jest zaj\xEAty; ponowna pr\xF3"
      "ba za %1 s",
      "The update server is busy; trying again in %1 s", "", ""}},
    {81,
     {"Serwer aktualizacji prosi o przerw\xEA do %1: aktualizacja nie zosta\xB3"
      "a uruchomiona.",
      "The update server asked for a pause until %1: no update was tried.", "", ""}},
    {82, {"Nie mo\xBFna odnale\x9F\xE6 serwera %1.", "The server %1 cannot be found.", "", ""}},
    {83,
     {"Nie mo\xBFna po\xB3\xB9"
      "czy\xE6 si\xEA z %1.",
      "Cannot connect to %1.", "", ""}},
    {84, {"%1 nie odpowiada.", "%1 does not answer.", "", ""}},
    {85,
     {"Po\xB3\xB9"
      "czenie z %1 zosta\xB3o przerwane.",
      "The connection to %1 was cut off.", "", ""}},
    {86,
     {"Certyfikat serwera %1 nie jest zaufany.", "The certificate of %1 is not trusted.", "", ""}},
    {87, {"Serwer %1 odpowiedzia\xB3 %2 na %3.", "The server %1 answered %2 for %3.", "", ""}},
    {88,
     {"Serwer proxy %1 nie przyj\xB9\xB3 u\xBFytkownika lub has\xB3"
      "a.",
      "The proxy server %1 did not accept the user name or password.", "", ""}},
    {89,
     {"Plik %1 na serwerze nie zgadza si\xEA z list\xB9 plik\xF3w aktualizacji.",
      "The server's file %1 does not match its manifest.", "", ""}},
    {90,
     {"Nie mo\xBFna zapisa\xE6 pliku %1: brak miejsca na dysku.",
      "%1 cannot be written: the disk is full.", "", ""}},
    {91, {"Nie mo\xBFna zapisa\xE6 pliku %1.", "%1 cannot be written.", "", ""}},
    {92,
     {"Po\xB3\xB9"
      "czenie z %1 nie powiod\xB3o si\xEA.",
      "The connection to %1 failed.", "", ""}},
    {93, {"%1 przez serwer proxy %2", "%1 through the proxy %2", "", ""}},
    {94, {"Pobrano %1 (%2 B) z %3: %4", "Fetched %1 (%2 bytes) from %3: %4", "", ""}},
    {95, {"ca\xB3y plik", "whole file", "", ""}},
    {96, {"plik skompresowany", "compressed copy", "", ""}},
    {97, {"r\xF3\xBFnica", "delta", "", ""}},
    {98,
     {"Sprawdzono plik\xF3w: %1, pobrano: %2 (%3 B), czas: %4 s, wynik: %5",
      "Checked %1 files, fetched %2 (%3 bytes) in %4 s: %5", "", ""}},
    {99, {"aktualne", "up to date", "", ""}},
    {100, {"zaktualizowano", "updated", "", ""}},
    {101,
     {"b\xB3\xB9"
      "d",
      "error", "", ""}},
    {102, {"przerwano", "stopped", "", ""}},
    {103,
     {"Plik %1 na serwerze jest wi\xEAkszy ni\xBF %2 B.",
      "The server's file %1 is larger than %2 bytes.", "", ""}},
    {104,
     {"Nie mo\xBFna po\xB3\xB9"
      "czy\xE6 si\xEA z serwerem proxy %1.",
      "The proxy server %1 cannot be reached.", "", ""}},
    {105, {"Koniec aktualizacji: %1", "Update ended: %1", "", ""}},
    {106,
     {"Nie mo\xBFna sprawdzi\xE6 podpisu aktualizacji: nie mo\xBFna wczyta\xE6 biblioteki "
      "kryptograficznej.",
      "The release's signature cannot be checked: the cryptography library cannot be loaded.", "",
      ""}},
    {-1, {nullptr, nullptr, nullptr, nullptr}},
};

namespace {

// Message boxes name their buttons in the system's language, from the table above.
const char* ButtonName(int button, BOOL polish) {
    if (button < IDOK || button > IDNO) return nullptr;
    return LookupText(polish ? 0 : 1, kTextFirstButton + button - IDOK);
}
const bool g_bButtonNamesGiven = (SetMessageBoxButtonNames(ButtonName), true);

} // namespace

const char* LookupText(unsigned language, int number) {
    if (language > 3) return nullptr;
    // The walk ends on the row numbered -1 before comparing it, so a request for -1 gives null
    // like an absent number. A row placed behind that one would not be found.
    for (const MessageCatalogRow* row = MessageCatalog; row->iNumber != -1; ++row) {
        if (row->iNumber == number) return row->pTexts[language];
    }
    return nullptr;
}

const char* GetText(int number) {
    // The cast lets one comparison catch negative values too: -1 becomes 4294967295 and falls back
    // to column 0. Indexes 2 and 3 pass unchanged.
    unsigned language = static_cast<unsigned>(g_iLang);
    if (language >= 4) language = 0;
    return LookupText(language, number);
}
