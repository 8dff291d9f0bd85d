// Names seen so far, to find one named twice without regard to ASCII case.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace plat::registry {

// A handful of names (a key's values, as a rule) are compared one by one, which costs less
// than hashing them. Past that, names go into an open-addressing table by their hashes, and
// are compared only when their hashes are equal, so a lookup seldom touches the bytes of names
// seen long before. The table holds views: the names' bytes must outlive it.
class NameTable {
public:
    // False when an equal name is there already. A caller that has the name's hash gives it.
    bool insert(std::string_view name);
    bool insert(std::string_view name, std::uint64_t hash);
    void clear();
    // Room for count names without growing the table on the way.
    void reserve(std::size_t count);

    // The hash insert takes, and a hint to bring the table's memory where it will go into
    // the cache: a caller that can do other work before the insert hides the wait for it.
    static std::uint64_t hash(std::string_view name);
    void prefetch(std::uint64_t hash) const;

private:
    struct Entry {
        std::string_view name;
        std::uint64_t hash;
    };
    void rehash(std::size_t slot_count);
    // Whether an equal name is in the table; else the free slot where it goes.
    bool find(const Entry& entry, std::size_t& slot) const;

    std::vector<Entry> entries_;
    // The upper half of an entry's hash and its index plus one; 0 is a free slot.
    std::vector<std::uint64_t> slots_;
};

} // namespace plat::registry
