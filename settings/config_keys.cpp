#include "settings/config_keys.h"

#include <climits>
#include <cstring>

namespace {

// The first byte after the "=" that follows the key, or null.
const char* value_of(const char* text, const char* key) {
    if (!text || !key) return nullptr;
    const char* found = std::strstr(text, key);
    const char* equals = found ? std::strchr(found, '=') : nullptr;
    return equals ? equals + 1 : nullptr;
}

} // namespace

int ReadIntKey(const char* text, const char* key, int& value) {
    value = 0;
    const char* digit = value_of(text, key);
    if (!digit) return 0;
    // The whole run of digits counts, however long; a number that an int cannot hold reads as
    // 0, like every other value the reader cannot take.
    long long number = 0;
    for (; *digit >= '0' && *digit <= '9'; ++digit) {
        if (number <= INT_MAX) number = number * 10 + (*digit - '0');
    }
    value = number <= INT_MAX ? static_cast<int>(number) : 0;
    return 1;
}

int ReadTextKey(const char* text, const char* key, std::string& value) {
    value.clear();
    const char* start = value_of(text, key);
    if (!start) return 0;
    value.assign(start, std::strcspn(start, "\r\n"));
    return 1;
}
