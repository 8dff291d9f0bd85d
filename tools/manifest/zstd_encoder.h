// The objects of a delta index: one zstd frame with its content checksum, either a compressed
// copy of a file or a patch against a base's bytes (zstd's patch mode with a long window, as
// `zstd --patch-from` makes it).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The level the vendor's tool uses unless told otherwise: zstd's highest regular level.
constexpr int kDefaultDeltaLevel = 19;

// What a patch is made with beyond its level, in the terms of zstd's command line: the window
// (`--long=WINDOW`) and the size of the compressor's jobs (`-BJOB`, 0 for libzstd's own).
struct PatchLayout {
    int iWindowLog = 0;
    std::size_t uJobSize = 0;
};

// The layout of a patch at level of a file of contentSize bytes against a base of baseSize.
PatchLayout PatchLayoutFor(std::size_t baseSize, std::size_t contentSize, int level);

// A frame of content at level; a patch against base when base is given. False with a reason.
bool EncodeFrame(std::string_view content, const std::string_view* base, int level,
                 std::string& frame, std::string& error);
