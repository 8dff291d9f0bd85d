// Temporary wrappers: FromHandle gives a framework object for a handle that no object of
// the caller owns (the bitmap SelectObject replaced, the device context of a paint message).
// A temporary never owns its handle. It lives until DeleteTempMap, which the message loop
// may call when idle, or until its handle is gone: wrappers of deleted handles are swept
// out as new ones come, so the map stays as small as the set of live handles.
#pragma once

#include "win32/gdi.h"

#include <iterator>
#include <map>
#include <memory>
#include <typeindex>
#include <utility>

namespace afx {

class TemporaryMap {
public:
    template <class T, class H> static T* get(H handle) {
        if (!handle) return nullptr;
        auto& map = entries();
        const Key key{std::type_index(typeid(T)), static_cast<const void*>(handle)};
        auto it = map.find(key);
        if (it == map.end()) {
            if (map.size() >= sweep_at()) sweep();
            it = map.emplace(key, std::make_unique<Holder<T, H>>(handle)).first;
        }
        return &static_cast<Holder<T, H>*>(it->second.get())->object;
    }
    static void clear() { entries().clear(); }

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
        virtual bool alive() const = 0;
    };
    template <class T, class H> struct Holder : HolderBase {
        explicit Holder(H h) : handle(h) { object.Attach(h); }
        ~Holder() override { object.Detach(); }
        bool alive() const override { return ::GetObjectType(handle) != 0; }
        H handle;
        T object;
    };
    using Key = std::pair<std::type_index, const void*>;
    using Map = std::map<Key, std::unique_ptr<HolderBase>>;

    static Map& entries() {
        thread_local Map map;
        return map;
    }
    static std::size_t& sweep_at() {
        thread_local std::size_t threshold = 64;
        return threshold;
    }
    static void sweep() {
        auto& map = entries();
        for (auto it = map.begin(); it != map.end();)
            it = it->second->alive() ? std::next(it) : map.erase(it);
        sweep_at() = map.size() * 2 + 64;
    }
};

} // namespace afx
