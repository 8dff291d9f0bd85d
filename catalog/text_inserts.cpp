#include "catalog/text_inserts.h"

#include "catalog/message_catalog.h"

std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> inserts) {
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (pattern[i] != '%' || !(next == '%' || (next >= '1' && next <= '9'))) {
            text += pattern[i];
            continue;
        }
        ++i;
        if (next == '%') {
            text += '%';
            continue;
        }
        const auto index = static_cast<std::size_t>(next - '1');
        if (index < inserts.size()) text += *(inserts.begin() + index);
    }
    return text;
}

std::string GetTextWith(int number, std::initializer_list<std::string_view> inserts) {
    const char* pattern = GetText(number);
    return pattern ? FillText(pattern, inserts) : std::string();
}
