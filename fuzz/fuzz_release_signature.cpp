// Arbitrary bytes as a release signature file: the reader must never read outside the input,
// and a list it takes must be the one spelling of its release. The corpus holds files signed
// with the key below, so mutations reach the signature check and the list behind it.
#include "update/hex_text.h"
#include "update/release_signature.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The public half of the key that signed the corpus.
const Ed25519PublicKey kCorpusKey =
    *ReadHexBytes<32>("bb1ea5a8a67493a926976e62cfdc9be3f28804588d0286fc10b605e2ad827cc2");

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
