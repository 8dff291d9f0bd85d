// What went wrong, in the user's language, said beside the catalog's text of an error: the
// host (and the proxy) and the system's or the server's reason for a request; the file that
// did not match its manifest; the file that did not fit on the disk; the cryptography that a
// signed release cannot be checked without.
#pragma once

#include <string>
#include <string_view>

#include "win32/base.h"

// Where a failed request went.
struct RequestPlace {
    std::string strServer; // host[:port]
    std::string strObject; // the object path asked for
    std::string strProxy;  // "host:port" of the proxy it went through; empty: direct
};

// A request that brought no usable answer: error is the transfer's error code (GetLastError
// after the call failed; 0 when an answer came), status the answer's HTTP status (0 when none
// came).
std::string DescribeRequestFailure(const RequestPlace& place, DWORD error, int status);

// A body that arrived whole but is not the file its manifest line describes.
std::string DescribeMismatch(std::string_view name);

// A body that went on past the most an update takes of it.
std::string DescribeOversizeBody(std::string_view name, long long most);

// A verified file that could not be written; error is the file layer's error code.
std::string DescribeWriteFailure(std::string_view name, DWORD error);

// A signed release that cannot be checked: the cryptography library cannot be opened.
std::string DescribeMissingCryptography();
