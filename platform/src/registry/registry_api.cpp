// The registry functions over the hive files. An open key is a hive and a path; its values
// are read from the file at each query, so a value another process stored is seen at once.
#include "win32/registry.h"

#include "registry/hive_store.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

// The object behind a handle from RegOpenKeyExA or RegCreateKeyExA. It holds only the key's place
// and whether it may be written, never values; path is in normal form because resolve made it.
struct RegistryKeyObject {
    plat::registry::HiveId hive;
    std::string path;
    bool writable;
};

namespace {

using plat::registry::HiveId;
using plat::registry::StoreError;

// Open keys, so that a stale or foreign handle is refused rather than followed.
std::mutex open_keys_lock;
// Guarded by open_keys_lock. A handle is here from register_key until RegCloseKey erases it, and
// resolve looks a pointer up here before reading through it.
std::unordered_set<HKEY> open_keys;

// The set does not own the object: RegCloseKey deletes it, so a handle the caller never closes
// stays allocated.
HKEY register_key(RegistryKeyObject key) {
    HKEY handle = new RegistryKeyObject(std::move(key));
    std::lock_guard guard(open_keys_lock);
    open_keys.insert(handle);
    return handle;
}

// The hive and full path of a key handle and a sub-key below it; false for a bad handle.
bool resolve(HKEY key, LPCSTR sub_key, RegistryKeyObject& out) {
    std::string base;
    // The predefined roots count as writable and have an empty base path; only an opened key can
    // narrow this.
    out.writable = true;
    if (key == HKEY_CURRENT_USER) {
        out.hive = HiveId::current_user;
    } else if (key == HKEY_LOCAL_MACHINE) {
        out.hive = HiveId::local_machine;
    } else {
        // The fields are copied out while the lock is held, so a RegCloseKey on another thread
        // cannot delete the object halfway. Callers then work on their copy without the lock.
        std::lock_guard guard(open_keys_lock);
        if (!open_keys.contains(key)) return false;
        out.hive = key->hive;
        out.writable = key->writable;
        base = key->path;
    }
    // The joined text may have a spare backslash: "Software" under a root gives "\Software", and
    // an open key with no sub-key ends in "\". normal_key_path receives it in that raw form.
    out.path = plat::registry::normal_key_path(base + "\\" + (sub_key ? sub_key : ""));
    return true;
}

LSTATUS status_from(StoreError error) {
    switch (error) {
    case StoreError::none:
        return ERROR_SUCCESS;
    case StoreError::access_denied:
        return ERROR_ACCESS_DENIED;
    case StoreError::io_failed:
        break;
    }
    return ERROR_WRITE_FAULT;
}

bool wants_write(REGSAM access) {
    return (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0;
}

bool is_string_type(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

} // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD, REGSAM access, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    RegistryKeyObject target{};
    if (!resolve(key, sub_key, target)) return ERROR_INVALID_HANDLE;
    if (!plat::registry::read_hive(target.hive).has_key(target.path)) return ERROR_FILE_NOT_FOUND;
    // The access asked for here replaces what resolve copied from the parent handle, so a
    // sub-key's handle does not inherit the parent's.
    target.writable = wants_write(access);
    *result = register_key(std::move(target));
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD, LPSTR, DWORD, REGSAM access,
                        LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    RegistryKeyObject target{};
    if (!resolve(key, sub_key, target)) return ERROR_INVALID_HANDLE;
    bool created = false;
    const StoreError error =
        plat::registry::update_hive(target.hive, [&](plat::registry::Hive& hive) {
            // Returning false skips the store when the key exists. The test and the creation share
            // one hold of the writers' lock, so two processes cannot both report a new key.
            if (hive.has_key(target.path)) return false;
            hive.ensure_key(target.path);
            created = true;
            return true;
        });
    if (error != StoreError::none) return status_from(error);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    target.writable = wants_write(access);
    *result = register_key(std::move(target));
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR value_name, LPDWORD, LPDWORD type, LPBYTE data,
                         LPDWORD data_size) {
    RegistryKeyObject target{};
    if (!resolve(key, nullptr, target)) return ERROR_INVALID_HANDLE;
    if (data && !data_size) return ERROR_INVALID_PARAMETER;
    const plat::registry::Hive hive = plat::registry::read_hive(target.hive);
    const plat::registry::Value* value = hive.find_value(target.path, value_name ? value_name : "");
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (type) *type = value->type;
    const std::string bytes = value->bytes();
    const DWORD size = static_cast<DWORD>(bytes.size());
    if (!data) {
        if (data_size) *data_size = size;
        return ERROR_SUCCESS;
    }
    // The caller's capacity is read before the real size overwrites it. With room for 4 bytes and
    // a 10-byte value, the caller gets ERROR_MORE_DATA and the size 10, and nothing is copied.
    const DWORD capacity = *data_size;
    *data_size = size;
    if (capacity < size) return ERROR_MORE_DATA;
    std::memcpy(data, bytes.data(), size);
    // A string stored without its terminator gets one when there is room, but the reported size
    // leaves it out: "abc" in a 4-byte buffer sets data[3] to 0 and reports 3.
    if (is_string_type(value->type) && capacity > size && (size == 0 || data[size - 1] != 0))
        data[size] = 0;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR value_name, DWORD, DWORD type, const BYTE* data,
                       DWORD data_size) {
    RegistryKeyObject target{};
    if (!resolve(key, nullptr, target)) return ERROR_INVALID_HANDLE;
    if (!target.writable) return ERROR_ACCESS_DENIED;
    if (!data && data_size != 0) return ERROR_INVALID_PARAMETER;
    const std::string_view bytes =
        data ? std::string_view(reinterpret_cast<const char*>(data), data_size)
             : std::string_view();
    return status_from(plat::registry::update_hive(target.hive, [&](plat::registry::Hive& hive) {
        hive.set_value(target.path, value_name ? value_name : "", type, bytes);
        return true;
    }));
}

LSTATUS RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
    {
        std::lock_guard guard(open_keys_lock);
        // Of two racing closes only one erases the handle and goes on to delete it; the other is
        // refused. Once erased, no resolve can reach the object, so the delete needs no lock.
        if (open_keys.erase(key) == 0) return ERROR_INVALID_HANDLE;
    }
    delete key;
    return ERROR_SUCCESS;
}
