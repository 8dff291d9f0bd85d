// The release signature file tlgrep.sig, which the vendor publishes beside the manifest: a
// release serial, the SHA-256 digests of the manifest and of every file it lists, and the
// vendor's Ed25519 signature over all of that. Its text, byte for byte (LF ends every line):
//
//   tlg-release-signature 1
//   serial <decimal, no leading zero, at most 2^64 - 1>
//   manifest <SHA-256 of tlgrep.ini, 64 lower-case hex digits>
//   file <SHA-256, 64 lower-case hex digits> <manifest name>      (one per file, names in
//                                                                  strictly rising byte order)
//   signature <Ed25519 signature, 128 lower-case hex digits>
//
// The signature covers every byte before the "signature" line. Each value has exactly one
// spelling, so a release has exactly one signed list and parsing it and formatting it again
// gives the same bytes.
#pragma once

#include "update/ed25519.h"
#include "update/sha256.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* kSignatureFileName = "tlgrep.sig";

struct SignedRelease {
    std::uint64_t uSerial = 0;
    Sha256Digest manifestDigest{};
    // By manifest name (Windows-1250 bytes as the manifest has them), in byte order.
    std::map<std::string, Sha256Digest, std::less<>> files;
};

// A serial as the file writes it: decimal digits without a leading zero (but "0" itself),
// within 64 bits.
bool ReadReleaseSerial(std::string_view text, std::uint64_t& serial);

// The signed part of the file: every line before the signature. Names must not be empty nor
// hold a line feed.
std::string FormatSignedList(const SignedRelease& release);

// The whole file: the signed part and the signature line after it.
std::string FormatSignatureFile(std::string_view signedList, const Ed25519Signature& signature);

// The release of a signed part; empty when the text is not exactly one in the form above.
std::optional<SignedRelease> ParseSignedList(std::string_view text);

// The release a whole signature file vouches for: empty unless the file has the form above
// and its signature is that of one of keys. The signature is checked before the list is read.
std::optional<SignedRelease> ReadSignatureFile(std::string_view file,
                                               const std::vector<Ed25519PublicKey>& keys);
