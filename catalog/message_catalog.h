// The bilingual texts the program's own code shows, looked up by number.
#pragma once

// Language index of the process: 0 Polish, 1 English. Set once at start-up, before any window
// or thread exists, and only read afterwards.
extern int g_iLang;

// The numbers of the catalog's texts, one name for each row of MessageCatalog.
enum : int {
    kTextAbout = 0,
    kTextTitle = 1,
    kTextStop = 2,
    kTextStatus = 3,
    kTextGroup = 4,
    kTextDownloadingUpdate = 5,
    kTextUpdateError = 6,
    kTextErrorCaption = 7,
    kTextDownloading = 8,
    kTextConnectionError = 9,
    kTextStopMessage = 10,
    kTextStopCaption = 11,
    kTextSelectFolderCaption = 12,
    kTextCancel = 13,
    kTextInstallFolder = 14,
    kTextOverallLabel = 15,
    kTextDownloadingLibraries = 16,
    // Signed releases: since or until when the installation was verified current.
    kTextUnverifiedSince = 30,
    kTextNeverVerified = 31,
    kTextCurrentUntil = 32,
    // The start-up sequence and the proxy dialog.
    kTextPortOutOfRange = 40,
    kTextAnotherRun = 41,
    kTextCopyNotWritten = 42,
    // The status line while the locator is asked.
    kTextLookingForServer = 50,
    // Message box buttons, IDOK to IDNO in order, in the system's language.
    kTextFirstButton = 60,
    // What went wrong, said beside an error (inserts %1, %2, %3: see catalog/text_inserts.h).
    kTextServerBusyRetrying = 80,
    kTextServerPauseKept = 81,
    kTextCauseNameNotFound = 82,
    kTextCauseCannotConnect = 83,
    kTextCauseNoAnswer = 84,
    kTextCauseConnectionCut = 85,
    kTextCauseUntrustedCertificate = 86,
    kTextCauseHttpStatus = 87,
    kTextCauseProxyRefusedLogin = 88,
    kTextCauseFileMismatch = 89,
    kTextCauseDiskFull = 90,
    kTextCauseCannotWrite = 91,
    kTextCauseConnectionFailed = 92,
    kTextCauseThroughProxy = 93,
    kTextCauseOversizeBody = 103,
    kTextCauseProxyUnreachable = 104,
    kTextCauseNoCryptography = 106,
    // The record of a run (update/run_record.h).
    kTextFetchedLine = 94,
    kTextFetchedWhole = 95,
    kTextFetchedCompressed = 96,
    kTextFetchedDelta = 97,
    kTextRunSummary = 98,
    kTextResultUpToDate = 99,
    kTextResultUpdated = 100,
    kTextResultFailed = 101,
    kTextResultStopped = 102,
    kTextRunEnded = 105,
};

// One row of the catalog: a number and its text in four language columns (0 Polish,
// 1 English, 2 and 3 empty). Polish texts are Windows-1250 bytes.
struct MessageCatalogRow {
    int iNumber;
    const char* pTexts[4];
};

// The constant table, rows in ascending order of number, ended by a row numbered -1.
extern const MessageCatalogRow MessageCatalog[];

// The text of a number in a language column (0 to 3); null when no row has that number.
const char* LookupText(unsigned language, int number);

// The text of a number in the language g_iLang; an index of 4 or more counts as Polish.
const char* GetText(int number);
