// The manifest tlgrep.ini: how its bytes are cut into lines and entries, and how the server
// URL from the locator becomes a host and the object paths below it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// One manifest line name;size;checksum.
struct ManifestEntry {
    std::string strName; // relative path in the installation folder, folders separated by "\"
    int iSize = 0;       // expected length in bytes
    int iChecksum = 0;   // expected ComputeChecksum value
};

// The longest line, and the longest digit run, an entry may need. Stored manifests were made
// for readers with buffers of exactly these sizes.
constexpr int kMaxManifestLine = 2027;
constexpr int kMaxManifestDigits = 99;

// Size of an entry whose line has no ";".
constexpr int kDefaultManifestSize = 30720000;

// The line that starts at pos, without its line break; pos moves past the line and every CR
// and LF behind it. The view points into the manifest. A position outside 0..length gives an
// empty line and moves pos to length.
std::string_view NextManifestLine(const char* manifest, int length, int& pos);

// The entry of one line. The line ends at its first zero byte, if any. Empty when the entry
// does not fit the format's limits, so no trustworthy entry can be had from it: the part that
// carries meaning (name, size, the byte passed over and the checksum digits; bytes behind the
// checksum are ignored however many) is longer than kMaxManifestLine, a digit run is longer
// than kMaxManifestDigits, or a number is larger than an int holds.
std::optional<ManifestEntry> ParseManifestLine(std::string_view line);

// Where the downloads are: the HTTP host and the path below which the objects lie.
struct ServerUrl {
    int bSecure = 0; // the URL began with "https://": every request goes over TLS
    std::string strHost;
    std::string strPath; // empty, or begins with "/"; at most one trailing "/" is dropped
};

// Host and path of the locator's URL; empty when the run has nothing to do (the URL is empty
// or names 127.0.0.1). "http://" in front is dropped; "https://" is dropped and kept as
// bSecure.
std::optional<ServerUrl> SplitServerUrl(std::string_view url);

// The object path of name below path: path, "/" unless path is empty or ends with "/", name.
std::string AppendUrlPart(std::string_view path, std::string_view name);
