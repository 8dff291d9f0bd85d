// The objects of a delta index: one zstd frame with its content checksum, either a compressed
// copy of a file or a patch against a base's bytes (zstd's patch mode with a long window, as
// `zstd --patch-from` makes it).
#pragma once

#include <string>
#include <string_view>

// The level the vendor's tool uses unless told otherwise: zstd's highest regular level.
constexpr int kDefaultDeltaLevel = 19;

// A frame of content at level; a patch against base when base is given. False with a reason.
bool EncodeFrame(std::string_view content, const std::string_view* base, int level,
                 std::string& frame, std::string& error);
