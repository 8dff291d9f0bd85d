#include "registry/name_table.h"

#include "registry/hive.h"

#include <bit>
#include <cstring>

namespace plat::registry {

namespace {

constexpr std::size_t kCompared = 8;
constexpr std::uint64_t kUpperHalf = 0xFFFFFFFF00000000ull;

} // namespace

// A hash that ignores ASCII case: every byte gets bit 5 set, which maps "A" to "a" (and makes
// some other bytes meet, which only costs a comparison). Eight bytes at a time.
std::uint64_t NameTable::hash(std::string_view name) {
    constexpr std::uint64_t kFold = 0x2020202020202020ull;
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t hash = name.size() * kMultiplier;
    std::size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + at, 8);
        hash = std::rotl((hash ^ (word | kFold)) * kMultiplier, 31);
    }
    if (at < name.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, name.data() + at, name.size() - at);
        hash = std::rotl((hash ^ (word | kFold)) * kMultiplier, 31);
    }
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ull;
    return hash ^ (hash >> 32);
}

void NameTable::prefetch(std::uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
}

bool NameTable::insert(std::string_view name) {
    if (!slots_.empty() || entries_.size() >= kCompared) return insert(name, hash(name));
    // A handful: compared one by one, hashed only when the table starts.
    for (const Entry& seen : entries_)
        if (same_name(seen.name, name)) return false;
    entries_.push_back(Entry{name, 0});
    return true;
}

bool NameTable::insert(std::string_view name, std::uint64_t hash) {
    const Entry entry{name, hash};
    if (slots_.empty()) {
        for (const Entry& seen : entries_)
            if (same_name(seen.name, name)) return false;
        entries_.push_back(entry);
        if (entries_.size() > kCompared) rehash(64);
        return true;
    }
    std::size_t slot = 0;
    if (find(entry, slot)) return false;
    entries_.push_back(entry);
    slots_[slot] = (entry.hash & kUpperHalf) | entries_.size();
    if (entries_.size() * 2 > slots_.size()) rehash(slots_.size() * 2);
    return true;
}

void NameTable::clear() {
    entries_.clear();
    // A large table goes whole: clearing it slot by slot would cost its size for every key.
    if (!slots_.empty()) slots_ = {};
}

void NameTable::reserve(std::size_t count) {
    entries_.reserve(count);
    if (count > kCompared) rehash(std::bit_ceil(count * 2));
}

void NameTable::rehash(std::size_t slot_count) {
    if (slots_.empty()) // the first names were compared unhashed
        for (Entry& entry : entries_)
            entry.hash = hash(entry.name);
    slots_.assign(slot_count, 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::size_t slot = 0;
        find(entries_[i], slot);
        slots_[slot] = (entries_[i].hash & kUpperHalf) | (i + 1);
    }
}

bool NameTable::find(const Entry& entry, std::size_t& slot) const {
    const std::size_t mask = slots_.size() - 1;
    for (slot = entry.hash & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
        if ((slots_[slot] & kUpperHalf) != (entry.hash & kUpperHalf)) continue;
        const Entry& seen = entries_[(slots_[slot] & ~kUpperHalf) - 1];
        if (seen.hash == entry.hash && same_name(seen.name, entry.name)) return true;
    }
    return false;
}

} // namespace plat::registry
