// Arbitrary bytes as a stop token and as a locator answer carrying one: the readers must never
// read outside the input, and a token they take must be the one spelling of its stop. The
// corpus's tokens are signed with the key below, so mutations reach the signature check.
#include "update/hex_text.h"
#include "update/stop_token.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The public half of the key that signed the corpus.
const Ed25519PublicKey kCorpusKey =
    *ReadHexBytes<32>("c85c6433d7b77477b7a39090dacf995cfcf3747ed71a576c74ecfb0ce3bfffb2");
constexpr std::size_t kSignatureText = 1 + 2 * sizeof(Ed25519Signature);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto token = ReadStopToken(text, {kCorpusKey})) {
        const std::string body = FormatStopTokenBody(*token);
        if (text.size() != body.size() + kSignatureText || text.substr(0, body.size()) != body)
            std::abort();
        // A token taken on its own stops an answer that carries it, until it expires.
        const std::string answer = "http://127.0.0.1/;" + std::string(text);
        if (!AnswerCarriesStop(answer, {kCorpusKey}, token->strProduct, token->iExpires - 1) ||
            AnswerCarriesStop(answer, {kCorpusKey}, token->strProduct, token->iExpires))
            std::abort();
    }
    AnswerCarriesStop(text, {kCorpusKey}, "TovoLiteGuard", 0);
    return 0;
}
