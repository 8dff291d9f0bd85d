// The delta index tlgrep.dlt, which a vendor may publish beside the manifest: for files of the
// release, the SHA-256 and size of the file, a compressed copy and patches from earlier
// contents, each an object named by its own SHA-256 below "objects/" (so an object never
// changes and a cache may keep it for ever). Every object is one zstd frame: a copy decodes
// alone, a patch against the bytes whose SHA-256 keys it (zstd's patch mode). Its text, byte
// for byte (LF ends every line):
//
//   tlg-delta-index 1
//   file <SHA-256 of the file> <size> <manifest name>          (names in strictly rising
//   copy <SHA-256 of the object> <object size>                  byte order; a copy at most
//   patch <SHA-256 of the base> <SHA-256 of the object> <size>  once, patches by rising base)
//
// Sizes are decimal without a leading zero (but "0"), at most 2^31 - 1; digests are 64
// lower-case hex digits. Each value has exactly one spelling, so parsing and formatting again
// gives the same bytes.
#pragma once

#include "update/sha256.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

constexpr const char* kDeltaIndexName = "tlgrep.dlt";
// The folder of the objects, beside the index.
constexpr const char* kDeltaObjectFolder = "objects";

// What the reader takes at most: the index's own size, files, and patches per file.
constexpr std::size_t kMaxDeltaIndexBytes = 16 << 20;
constexpr std::size_t kMaxDeltaFiles = 100000;
constexpr std::size_t kMaxPatchesPerFile = 64;

struct DeltaObject {
    Sha256Digest digest{}; // of the object's bytes: its name
    std::uint32_t uSize = 0;
    bool operator==(const DeltaObject&) const = default;
};

struct DeltaFile {
    Sha256Digest digest{}; // of the file the objects give
    std::uint32_t uSize = 0;
    std::optional<DeltaObject> copy;
    std::map<Sha256Digest, DeltaObject> patches; // by the SHA-256 of their base
    bool operator==(const DeltaFile&) const = default;
};

struct DeltaIndex {
    // By manifest name (Windows-1250 bytes as the manifest has them), in byte order.
    std::map<std::string, DeltaFile, std::less<>> files;
    bool operator==(const DeltaIndex&) const = default;
};

std::string FormatDeltaIndex(const DeltaIndex& index);

// The index of a text; empty when it is not exactly one in the form above, holds a name the
// updater refuses, a patch from the file's own content, or more than the limits allow.
std::optional<DeltaIndex> ParseDeltaIndex(std::string_view text);

// The object's path below the index's folder: "objects/<64 hex digits>".
std::string DeltaObjectPath(const Sha256Digest& digest);
