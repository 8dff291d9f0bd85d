/*
 * Maps handles to shared objects under one lock; lookups hand out references of their own, so
 * closing a handle never destroys an object still in use.
 */
#include "kernel/kernel_object.h"

#include <mutex>
#include <unordered_map>

namespace plat::kernel {

namespace {

std::mutex table_lock;
std::unordered_map<HANDLE, std::shared_ptr<KernelObject>>& table() {
    // Never deleted, so handles still work while static objects are being destroyed at exit.
    static auto* handles = new std::unordered_map<HANDLE, std::shared_ptr<KernelObject>>();
    return *handles;
}

} // namespace

HANDLE open_handle(std::shared_ptr<KernelObject> object) {
    HANDLE handle = object.get();
    std::lock_guard guard(table_lock);
    // Opening the same object again keeps the single entry, so one close ends its handle.
    table().emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<KernelObject> object_of(HANDLE handle) {
    std::lock_guard guard(table_lock);
    const auto it = table().find(handle);
    return it == table().end() ? nullptr : it->second;
}

bool close_handle(HANDLE handle) {
    std::shared_ptr<KernelObject> object;
    {
        std::lock_guard guard(table_lock);
        const auto it = table().find(handle);
        if (it == table().end()) return false;
        object = std::move(it->second);
        table().erase(it);
    }
    return true; // the object goes when its last user lets go of it, outside the lock
}

} // namespace plat::kernel
