// The record of local files whose SHA-256 digest a signed run has found to be the signed one,
// so that later runs trust a file again without reading it as long as nothing about it has
// changed (see FileIdentity). It lives in the installation folder as kVerifiedFilesName, one
// LF-ended line per file after a header:
//
//   tlg-verified-files 1
//   <size> <modified> <device> <number> <SHA-256, 64 lower-case hex digits> <manifest name>
//
// numbers in decimal as std::to_string writes them, names in strictly rising byte order. A
// record that is not exactly in this form counts as empty: every file is read again.
#pragma once

#include "files/file_access.h"
#include "update/sha256.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

constexpr const char* kVerifiedFilesName = "tlgverified.dat";

struct VerifiedFile {
    FileIdentity identity;
    Sha256Digest digest{};
    bool operator==(const VerifiedFile&) const = default;
};

using VerifiedFiles = std::map<std::string, VerifiedFile, std::less<>>;

VerifiedFiles ParseVerifiedFiles(std::string_view text);
std::string FormatVerifiedFiles(const VerifiedFiles& files);
