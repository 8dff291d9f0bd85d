#include "resources/module_resources.h"

#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace plat::res {
namespace {

// Numbers and names in one key space; names compare without regard to case.
std::string number_key(unsigned long n) {
    std::string k(1, '#');
    k += std::to_string(n);
    return k;
}

std::string key_of(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return number_key(reinterpret_cast<UINT_PTR>(name));
    std::string k;
    for (const char* p = name; *p; ++p)
        k += char(std::toupper(static_cast<unsigned char>(*p)));
    // "#139" is the number 139 (leading zeros dropped); other names stay names.
    if (k.size() > 1 && k.size() <= 6 && k[0] == '#' &&
        k.find_first_not_of("0123456789", 1) == std::string::npos)
        return number_key(std::stoul(k.substr(1)));
    return k;
}

struct Table {
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<Entry>> entries;
};

Table& table() {
    static Table* t = new Table; // registrations run during static initialisation
    return *t;
}

} // namespace

void add(LPCSTR type, LPCSTR name, Bytes data) {
    if (!type || !name) return;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto& slot = t.entries[{key_of(type), key_of(name)}];
    if (!slot) slot = std::make_unique<Entry>();
    slot->data = data;
}

const Entry* find(LPCSTR type, LPCSTR name) {
    if (!type || !name) return nullptr;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find({key_of(type), key_of(name)});
    return it == t.entries.end() ? nullptr : it->second.get();
}

} // namespace plat::res
