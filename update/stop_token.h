// The vendor's signed order to stop updating, which its locator sends after the ";" of an
// answer whose URL names 127.0.0.1. Updaters with pinned release keys stop only for a token
// signed with one of them, for their product and not expired; older updaters never read what
// follows the ";". A token is one field of the answer, fields being separated by ";":
//
//   tlg-stop 1 <product> <expires> <signature>
//
// product as in the release signature file, expires as in update/utc_time.h, and signature
// the Ed25519 signature (128 lower-case hex digits) of every byte before the blank in front
// of it. Each token has one spelling.
#pragma once

#include "update/ed25519.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct StopToken {
    std::string strProduct;
    std::int64_t iExpires = 0; // seconds since 1970 UTC: the stop holds before then
};

// The signed part of a token: product must be a release name, expires a time the form writes.
std::string FormatStopTokenBody(const StopToken& token);

// The whole token: the signed part, a blank and the signature.
std::string FormatStopToken(std::string_view body, const Ed25519Signature& signature);

// The stop a token vouches for: empty unless text is exactly a token in the form above signed
// with one of keys. Product and expiry are the caller's to judge.
std::optional<StopToken> ReadStopToken(std::string_view text,
                                       const std::vector<Ed25519PublicKey>& keys);

// Whether the fields of a locator answer after its first ";" hold a token signed with one of
// keys for product that has not expired at now.
bool AnswerCarriesStop(std::string_view answer, const std::vector<Ed25519PublicKey>& keys,
                       std::string_view product, std::int64_t now);
