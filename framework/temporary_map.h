// Temporary wrappers: FromHandle gives a framework object for a handle that no object of
// the caller owns (the bitmap SelectObject replaced, the device context of a paint message).
// A temporary never owns its handle; it lives until DeleteTempMap of its class, which the
// message loop may call when idle, or until the thread ends.
#pragma once

#include <map>
#include <memory>
#include <typeindex>
#include <utility>

namespace afx {

class TemporaryMap {
public:
    template <class T, class H> static T* get(H handle) {
        if (!handle) return nullptr;
        auto& slot = entries()[{std::type_index(typeid(T)), static_cast<const void*>(handle)}];
        if (!slot) slot = std::make_unique<Holder<T>>(handle);
        return &static_cast<Holder<T>*>(slot.get())->object;
    }
    static void clear() { entries().clear(); }

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T> struct Holder : HolderBase {
        template <class H> explicit Holder(H handle) { object.Attach(handle); }
        ~Holder() override { object.Detach(); }
        T object;
    };
    using Key = std::pair<std::type_index, const void*>;
    static std::map<Key, std::unique_ptr<HolderBase>>& entries() {
        thread_local std::map<Key, std::unique_ptr<HolderBase>> map;
        return map;
    }
};

} // namespace afx
