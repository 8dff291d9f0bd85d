// The calls of win32/environment.h.
#include "win32/environment.h"

#include "fs/file_system.h"
#include "fs/path_view.h"
#include "fs/surface.h"
#include "text/cp1250.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Copies text and its zero byte into a buffer of size bytes when it fits.
bool copy_if_fits(const std::string& text, LPSTR buffer, DWORD size) {
    // The zero byte needs room too: five characters fit only from size 6 up.
    if (!buffer || text.size() >= size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// "pl", "pl_PL", "pl_PL.UTF-8", "pl@euro" and the like.
bool is_polish_locale(std::string_view locale) {
    // When the first test passes and the size is not 2, there is a third character to read; "pln"
    // is refused.
    return locale.substr(0, 2) == "pl" &&
           (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
}

} // namespace

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    if (module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const auto executable = plat::fs::executable_path();
    if (!plat::fs::report(executable.error)) return 0;
    const std::string path = plat::fs::windows_path(executable.value);
    if (copy_if_fits(path, buffer, size)) {
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(path.size());
    }
    // The path is at least size bytes long here, so size - 1 bytes can be read. A 10-character
    // path with size 10 leaves 9 characters and a zero byte, and returns 10.
    if (buffer && size > 0) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

// Returns the length without the zero byte when the text was copied, otherwise the size needed
// with it: "abc" gives 3 for size 4, but 4 for size 3.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
    const char* value = name ? std::getenv(plat::text::utf8_from_cp1250(name).c_str()) : nullptr;
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    const std::string text = plat::text::cp1250_from_utf8(value);
    // An empty variable also returns 0 when copied, so the last error is what tells it from a
    // missing one.
    SetLastError(ERROR_SUCCESS);
    if (copy_if_fits(text, buffer, size)) return static_cast<DWORD>(text.size());
    return static_cast<DWORD>(text.size() + 1);
}

LANGID GetSystemDefaultLangID() {
    // The first variable that is set and not empty decides alone: LC_ALL=en_US gives 1033 even
    // when LANG is pl_PL.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return is_polish_locale(value) ? 1045 : 1033;
    }
    return 1033;
}
