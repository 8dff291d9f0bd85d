// A user of the machine as the updater sees one, all inside a temporary folder: a home, the
// XDG folders that hold the registry's two hives, drive C: and the runtime folder of the named
// mutexes, and the environment a program of that user starts with.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tlg::test {

class TestUser {
public:
    TestUser();

    const std::string& Root() const { return m_root.Path(); }
    // A folder below the user's root (made with its parents); its full path.
    std::string Folder(const std::string& name) const;

    // The environment of the user's programs: a plain PATH, the folders above, LANG=C.UTF-8 and
    // the headless display, the sanitizers' options passed on; "NAME=value" entries of extra
    // replace or add, a bare "NAME" removes.
    std::vector<std::string> Environment(const std::vector<std::string>& extra = {}) const;

    // Replaces the hive of HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER with one that holds this one
    // REG_SZ value.
    void SetMachineString(const std::string& key, const std::string& name,
                          const std::string& value);
    void SetUserString(const std::string& key, const std::string& name, const std::string& value);
    // The same with several REG_SZ values (name, value) under one key.
    void SetUserStrings(const std::string& key,
                        const std::vector<std::pair<std::string, std::string>>& values);
    // The hive file of HKEY_CURRENT_USER as text ("" when there is none), and its path.
    std::string UserHive() const;
    std::string UserHivePath() const;

    // Where the stand-in scanner records how it was started.
    std::string ScannerLog() const { return m_root / "scanner-starts.log"; }

private:
    std::string MachineHivePath() const;

    TempDir m_root;
};

} // namespace tlg::test
