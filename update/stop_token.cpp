#include "update/stop_token.h"

#include "update/hex_text.h"
#include "update/release_signature.h"
#include "update/utc_time.h"

namespace {

constexpr std::string_view kHeader = "tlg-stop 1 ";
constexpr std::size_t kSignatureDigits = 2 * sizeof(Ed25519Signature);

// The body's product and expiry; false when the body is not in the form.
bool ReadBody(std::string_view body, StopToken& token) {
    if (!body.starts_with(kHeader)) return false;
    body.remove_prefix(kHeader.size());
    const std::size_t blank = body.find(' ');
    if (blank == std::string_view::npos || !IsReleaseName(body.substr(0, blank))) return false;
    const std::optional<std::int64_t> expires = ReadUtcTime(body.substr(blank + 1));
    if (!expires) return false;
    token.strProduct = body.substr(0, blank);
    token.iExpires = *expires;
    return true;
}

} // namespace

std::string FormatStopTokenBody(const StopToken& token) {
    return std::string(kHeader) + token.strProduct + " " + FormatUtcTime(token.iExpires);
}

std::string FormatStopToken(std::string_view body, const Ed25519Signature& signature) {
    return std::string(body) + " " + HexText(signature);
}

std::optional<StopToken> ReadStopToken(std::string_view text,
                                       const std::vector<Ed25519PublicKey>& keys) {
    if (text.size() < kSignatureDigits + 1 || text[text.size() - kSignatureDigits - 1] != ' ')
        return std::nullopt;
    const std::string_view body = text.substr(0, text.size() - kSignatureDigits - 1);
    const auto signature =
        ReadHexBytes<sizeof(Ed25519Signature)>(text.substr(text.size() - kSignatureDigits));
    StopToken token;
    if (!signature || !ReadBody(body, token)) return std::nullopt;
    for (const Ed25519PublicKey& key : keys)
        if (VerifyEd25519(key, body, *signature)) return token;
    return std::nullopt;
}

bool AnswerCarriesStop(std::string_view answer, const std::vector<Ed25519PublicKey>& keys,
                       std::string_view product, std::int64_t now) {
    std::size_t start = answer.find(';');
    while (start != std::string_view::npos) {
        const std::size_t end = answer.find(';', start + 1);
        const std::string_view field = answer.substr(start + 1, end - start - 1);
        const std::optional<StopToken> token = ReadStopToken(field, keys);
        if (token && token->strProduct == product && now < token->iExpires) return true;
        start = end;
    }
    return false;
}
