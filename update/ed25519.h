// Ed25519 signatures (RFC 8032), as the vendor signs its releases.
#pragma once

#include <array>
#include <string_view>

using Ed25519PublicKey = std::array<unsigned char, 32>;
using Ed25519Signature = std::array<unsigned char, 64>;

// True when signature is key's signature over message.
bool VerifyEd25519(const Ed25519PublicKey& key, std::string_view message,
                   const Ed25519Signature& signature);
