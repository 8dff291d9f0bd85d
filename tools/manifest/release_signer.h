// The signature file of a release (the format is in update/release_signature.h).
#pragma once

#include "tools/manifest/release_manifest.h"
#include "tools/manifest/signing_key.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The signature file for the manifest text of files (listed with their SHA-256 digests) under
// serial, signed with key. False with a reason in error when a digest is missing or the
// signature cannot be made.
bool SignRelease(const std::vector<ReleaseFile>& files, std::string_view manifest,
                 std::uint64_t serial, const SigningKey& key, std::string& signatureFile,
                 std::string& error);
