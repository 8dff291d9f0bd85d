/*
 * Pins the sentences shown to the user when an update step fails, for requests, mismatched files,
 * failed writes and a missing cryptography library. The Describe functions pick their language
 * from the global g_iLang, which the fixture sets to 1 for English before each test and puts back
 * to 0, Polish, afterwards. A test may switch it between two calls to see both languages.
 */
#include "update/failure_cause.h"

#include "catalog/message_catalog.h"
#include "win32/files.h"
#include "win32/wininet.h"

#include <gtest/gtest.h>

namespace {

class FailureCauseTest : public testing::Test {
protected:
    void SetUp() override { g_iLang = 1; }
    void TearDown() override { g_iLang = 0; }
};

TEST_F(FailureCauseTest, ARequestSaysWhereItWentAndWhy) {
    const RequestPlace direct{"updates.example", "/dl/tlgrep.ini", ""};
    const RequestPlace proxied{"updates.example", "/dl/tlgrep.ini", "gate:3128"};
    struct Case {
        const RequestPlace& place;
        DWORD error;
        int status;
        const char* cause;
    };
    // A row carries either a WinINet error with status 0 or an HTTP status with error 0. The place
    // decides the wording: a refused connection names the proxy only when there is one, and 401 is
    // blamed on the proxy when one is used but reported as the server's answer on a direct
    // connection. A 503 names the server either way.
    const Case cases[] = {
        {direct, ERROR_INTERNET_NAME_NOT_RESOLVED, 0,
         "The server updates.example cannot be found."},
        {direct, ERROR_INTERNET_CANNOT_CONNECT, 0, "Cannot connect to updates.example."},
        {proxied, ERROR_INTERNET_CANNOT_CONNECT, 0,
         "Cannot connect to updates.example through the proxy gate:3128."},
        {direct, ERROR_INTERNET_TIMEOUT, 0, "updates.example does not answer."},
        {direct, ERROR_INTERNET_CONNECTION_RESET, 0,
         "The connection to updates.example was cut off."},
        {direct, ERROR_INTERNET_INVALID_CA, 0,
         "The certificate of updates.example is not trusted."},
        {direct, ERROR_INTERNET_INTERNAL_ERROR, 0, "The connection to updates.example failed."},
        {direct, 0, 404, "The server updates.example answered 404 for /dl/tlgrep.ini."},
        {proxied, 0, 503, "The server updates.example answered 503 for /dl/tlgrep.ini."},
        {proxied, 0, 407, "The proxy server gate:3128 did not accept the user name or password."},
        {proxied, 0, 401, "The proxy server gate:3128 did not accept the user name or password."},
        {direct, 0, 401, "The server updates.example answered 401 for /dl/tlgrep.ini."},
        {proxied, ERROR_INTERNET_PROXY_SERVER_UNREACHABLE, 0,
         "The proxy server gate:3128 cannot be reached."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeRequestFailure(c.place, c.error, c.status), c.cause) << c.cause;
}

TEST_F(FailureCauseTest, FilesSayWhatDidNotMatchOrFit) {
    EXPECT_EQ(DescribeMismatch("sub\\a.dll"),
              "The server's file sub\\a.dll does not match its manifest.");
    // Only a full disk gets a reason of its own; access denied ends with the bare sentence.
    EXPECT_EQ(DescribeWriteFailure("a.dll", ERROR_DISK_FULL),
              "a.dll cannot be written: the disk is full.");
    EXPECT_EQ(DescribeWriteFailure("a.dll", ERROR_ACCESS_DENIED), "a.dll cannot be written.");
    g_iLang = 0;
    // The Polish letters are single bytes, not UTF-8. A hex escape swallows every hex digit after
    // it, so a letter from a to f or a digit right behind one would need the literal split there.
    EXPECT_EQ(DescribeWriteFailure("a.dll", ERROR_DISK_FULL),
              "Nie mo\xBFna zapisa\xE6 pliku a.dll: brak miejsca na dysku.");
}

TEST_F(FailureCauseTest, ASignedRunWithoutCryptographyNamesTheLibrary) {
    EXPECT_EQ(DescribeMissingCryptography(),
              "The release's signature cannot be checked: the cryptography library cannot be "
              "loaded.");
    g_iLang = 0;
    EXPECT_EQ(DescribeMissingCryptography(),
              "Nie mo\xBFna sprawdzi\xE6 podpisu aktualizacji: nie mo\xBFna wczyta\xE6 "
              "biblioteki kryptograficznej.");
}

} // namespace
