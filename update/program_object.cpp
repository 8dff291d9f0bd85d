#include "update/program_object.h"

#include <algorithm>
#include <string>

bool IsProgramObject(std::string_view object) {
    std::string lower(object);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
    const std::size_t exe = lower.find(".exe");
    return exe != std::string::npos && exe != 0;
}
