// Arbitrary bytes as a release signature file: the reader must never read outside the input,
// and a list it takes must be the one spelling of its release, its product, channel, expiry,
// index and later fields included. The corpus's version 2 seeds are signed with the key below,
// so mutations reach the signature check and the list behind it (the older seeds, of version 1,
// stay as inputs the reader must refuse).
#include "update/hex_text.h"
#include "update/release_signature.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The public half of the key that signed the corpus.
const Ed25519PublicKey kCorpusKey =
    *ReadHexBytes<32>("c85c6433d7b77477b7a39090dacf995cfcf3747ed71a576c74ecfb0ce3bfffb2");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto list = ParseSignedList(text))
        if (FormatSignedList(*list) != text) std::abort();
    if (const auto release = ReadSignatureFile(text, {kCorpusKey})) {
        const std::string signedList = FormatSignedList(*release);
        if (text.substr(0, signedList.size()) != signedList) std::abort();
    }
    return 0;
}
