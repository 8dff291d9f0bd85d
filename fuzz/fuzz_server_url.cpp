// Arbitrary bytes as the locator's URL, and as a name below its path.
#include "update/manifest.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first line is the URL, the rest a manifest name.
    const std::size_t cut = input.find('\n');
    const std::string_view url = input.substr(0, cut);
    const std::string_view name = cut == std::string_view::npos ? "" : input.substr(cut + 1);

    const auto server = SplitServerUrl(url);
    if (!server) return 0;
    // Host and path are the URL's own bytes, in order, less the scheme and one final "/".
    const std::string joined = server->strHost + server->strPath;
    if (url.find(joined) == std::string_view::npos) std::abort();
    if (!server->strPath.empty() && server->strPath[0] != '/') std::abort();
    // Secure exactly when the URL names https.
    if ((server->bSecure != 0) != url.starts_with("https://")) std::abort();

    const std::string object = AppendUrlPart(server->strPath, name);
    if (!object.ends_with(name) || !object.starts_with(server->strPath)) std::abort();
    return 0;
}
