#include "win32/environment.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "text/cp1250.h"

namespace {

bool IsAbsolute(const char* value) {
    return value && value[0] == '/';
}

} // namespace

HRESULT SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, LPSTR path) {
    if (folder != CSIDL_LOCAL_APPDATA || !path) return E_FAIL;
    // The XDG base directory rules: a relative or empty setting is ignored.
    std::string state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); IsAbsolute(xdg))
        state = xdg;
    else if (const char* home = std::getenv("HOME"); IsAbsolute(home))
        state = std::string(home) + "/.local/state";
    else
        return E_FAIL;
    const std::string text = plat::text::cp1250_from_utf8(state);
    if (text.size() >= MAX_PATH) return E_FAIL;
    std::memcpy(path, text.c_str(), text.size() + 1);
    return S_OK;
}
