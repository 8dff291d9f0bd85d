/*
 * Turns error codes and HTTP statuses into catalog texts with the host, proxy or file name put in.
 * DescribeRequestFailure goes through the causes in a fixed order: a login refused by the proxy,
 * another HTTP status, an unreachable proxy, and last the error code through CauseOfError. The
 * other functions each choose a text for one kind of failure.
 */
#include "update/failure_cause.h"

#include "catalog/message_catalog.h"
#include "catalog/text_inserts.h"
#include "win32/files.h"
#include "win32/wininet.h"

namespace {

constexpr int kHttpUnauthorized = 401;
constexpr int kHttpProxyAuthenticationRequired = 407;

// Codes without a text of their own, 0 among them, get the general one, so the caller has a text
// to show in each case.
int CauseOfError(DWORD error) {
    switch (error) {
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
        return kTextCauseNameNotFound;
    case ERROR_INTERNET_CANNOT_CONNECT:
        return kTextCauseCannotConnect;
    case ERROR_INTERNET_TIMEOUT:
        return kTextCauseNoAnswer;
    case ERROR_INTERNET_CONNECTION_RESET:
    case ERROR_INTERNET_CONNECTION_ABORTED:
        return kTextCauseConnectionCut;
    case ERROR_INTERNET_INVALID_CA:
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR:
        return kTextCauseUntrustedCertificate;
    default:
        return kTextCauseConnectionFailed;
    }
}

} // namespace

std::string DescribeRequestFailure(const RequestPlace& place, DWORD error, int status) {
    // The updater gives credentials to the proxy alone, so through a proxy a refusal of them
    // is the proxy's, whichever of the two statuses it answers with (tinyproxy sends 401).
    if ((status == kHttpProxyAuthenticationRequired || status == kHttpUnauthorized) &&
        !place.strProxy.empty())
        return GetTextWith(kTextCauseProxyRefusedLogin, {place.strProxy});
    // Once a status came, error is not looked at. A 401 without a proxy ends up here and is shown
    // as a plain status of the server.
    if (status != 0)
        return GetTextWith(kTextCauseHttpStatus,
                           {place.strServer, std::to_string(status), place.strObject});
    // From here on no answer came, so error decides. Without a proxy in place this code falls to
    // the general text of CauseOfError.
    if (error == ERROR_INTERNET_PROXY_SERVER_UNREACHABLE && !place.strProxy.empty())
        return GetTextWith(kTextCauseProxyUnreachable, {place.strProxy});
    // With a proxy this is itself a finished catalog text, which then becomes the insert of the
    // cause's text.
    const std::string where =
        place.strProxy.empty()
            ? place.strServer
            : GetTextWith(kTextCauseThroughProxy, {place.strServer, place.strProxy});
    return GetTextWith(CauseOfError(error), {where});
}

std::string DescribeMismatch(std::string_view name) {
    return GetTextWith(kTextCauseFileMismatch, {name});
}

std::string DescribeOversizeBody(std::string_view name, long long most) {
    return GetTextWith(kTextCauseOversizeBody, {name, std::to_string(most)});
}

std::string DescribeWriteFailure(std::string_view name, DWORD error) {
    // Only a full disk is told apart; other codes share one text, which does not show the code.
    return GetTextWith(error == ERROR_DISK_FULL ? kTextCauseDiskFull : kTextCauseCannotWrite,
                       {name});
}

std::string DescribeMissingCryptography() {
    return GetText(kTextCauseNoCryptography);
}
