// FindResourceA and friends over the program's resource table.
#include "resources/module_resources.h"

using namespace plat;

BOOL RegisterResource(LPCSTR type, LPCSTR name, const void* data, DWORD size) {
    if (!type || !name || (!data && size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    res::add(type, name, {static_cast<const std::uint8_t*>(data), size});
    return TRUE;
}

HRSRC FindResourceA(HMODULE, LPCSTR name, LPCSTR type) {
    const res::Entry* e = res::find(type, name);
    if (!e) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return reinterpret_cast<HRSRC>(const_cast<res::Entry*>(e));
}

// A loaded resource is the address of its data; nothing is copied and nothing is freed.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (!resource) return nullptr;
    const auto* e = reinterpret_cast<const res::Entry*>(resource);
    return reinterpret_cast<HGLOBAL>(const_cast<std::uint8_t*>(e->data.data()));
}

LPVOID LockResource(HGLOBAL loaded) {
    return loaded;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    return resource ? DWORD(reinterpret_cast<const res::Entry*>(resource)->data.size()) : 0;
}
