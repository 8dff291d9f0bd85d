// A manifest name on its way to a file and to a request: every name IsSafeManifestName accepts
// must become a relative Linux path inside the installation folder, with no "." or ".."
// segment and no control character (C0, DEL or C1, which a byte without a Windows-1250
// character would become), and a request path with no raw "?", "#", CR or LF and no "." or ".."
// segment of the name's making.
#include "fs/path_view.h"
#include "net/object_path.h"
#include "update/manifest.h"
#include "update/manifest_name.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The server folder the requests go to; the name's segments follow it.
constexpr std::string_view kServerPath = "/release";

bool is_dot_segment(std::string_view segment) {
    return segment == "." || segment == "..";
}

// Every "/"-separated segment of text from its start on: none empty (so nothing is absolute or
// doubled), none "." or "..".
bool segments_are_plain(std::string_view text) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('/', start);
        const std::string_view segment = text.substr(start, end - start);
        if (segment.empty() || is_dot_segment(segment)) return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

// True when the UTF-8 text holds a C0 control, DEL or a C1 control (U+0080 to U+009F).
bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    if (name.find('\0') != std::string::npos || !IsSafeManifestName(name.c_str())) return 0;

    const auto path = plat::fs::linux_path(name);
    if (!path || !segments_are_plain(*path) || has_control_character(*path)) std::abort();

    const std::string target = plat::net::request_target(AppendUrlPart(kServerPath, name));
    if (target.find_first_of("?#\r\n") != std::string::npos) std::abort();
    if (target.substr(0, kServerPath.size() + 1) != std::string(kServerPath) + "/") std::abort();
    if (!segments_are_plain(std::string_view(target).substr(kServerPath.size() + 1))) std::abort();
    return 0;
}
