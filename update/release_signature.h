// The release signature file tlgrep.sig, which the vendor publishes beside the manifest: what
// the release is for and until when it is current, its serial, the SHA-256 digests of the
// manifest and of every file it lists, and the vendor's Ed25519 signature over all of that.
// Its text, byte for byte (LF ends every line):
//
//   tlg-release-signature 2
//   product <name>                      (letters, digits, ".", "_", "-"; 1 to 64 of them)
//   channel <name>                      (the same)
//   expires <YYYY-MM-DDTHH:MM:SSZ>      (see update/utc_time.h)
//   serial <decimal, no leading zero, at most 2^64 - 1>
//   manifest <SHA-256 of tlgrep.ini, 64 lower-case hex digits>
//   index <SHA-256 of the delta index>  (optional)
//   x-<name> <value>                    (any number: fields of later versions, carried unread)
//   file <SHA-256, 64 lower-case hex digits> <manifest name>      (one per file, names in
//                                                                  strictly rising byte order)
//   signature <Ed25519 signature, 128 lower-case hex digits>
//
// The signature covers every byte before the "signature" line. Each value has exactly one
// spelling, so a release has exactly one signed list and parsing it and formatting it again
// gives the same bytes. A later field that an updater in the field must understand gets a new
// format version, which this reader refuses; one that it may ignore is an "x-" line.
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
    std::string strProduct;
    std::string strChannel;
    std::int64_t iExpires = 0; // seconds since 1970 UTC: the release is current before then
    std::uint64_t uSerial = 0;
    Sha256Digest manifestDigest{};
    std::optional<Sha256Digest> indexDigest; // the delta index beside the manifest, if any
    // "x-" lines as signed, without their line feed, in their order.
    std::vector<std::string> laterFields;
    // By manifest name (Windows-1250 bytes as the manifest has them), in byte order.
    std::map<std::string, Sha256Digest, std::less<>> files;
};

// A serial as the file writes it: decimal digits without a leading zero (but "0" itself),
// within 64 bits.
bool ReadReleaseSerial(std::string_view text, std::uint64_t& serial);

// A product or channel name as the file writes it.
bool IsReleaseName(std::string_view text);

// The signed part of the file: every line before the signature. Names must not be empty nor
// hold a line feed; product and channel must be release names, later fields "x-" lines.
std::string FormatSignedList(const SignedRelease& release);

// The whole file: the signed part and the signature line after it.
std::string FormatSignatureFile(std::string_view signedList, const Ed25519Signature& signature);

// The release of a signed part; empty when the text is not exactly one in the form above.
std::optional<SignedRelease> ParseSignedList(std::string_view text);

// A whole file cut into its signed part and its signature, unchecked; false when the file
// does not end in one signature line.
bool SplitSignatureFile(std::string_view file, std::string_view& signedList,
                        Ed25519Signature& signature);

// The release a whole signature file vouches for: empty unless the file has the form above
// and its signature is that of one of keys. The signature is checked before the list is read.
// What the release is for and whether it is current are the caller's to judge.
std::optional<SignedRelease> ReadSignatureFile(std::string_view file,
                                               const std::vector<Ed25519PublicKey>& keys);
