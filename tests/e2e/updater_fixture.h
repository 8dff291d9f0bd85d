// The common ground of the tests of the shipped updater: a user of their own, a release on the
// vendor side in the private network, and the updater started as that user starts it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/process_chain.h"
#include "tests/e2e/scanner_folder.h"
#include "tests/e2e/test_user.h"
#include "tests/e2e/vendor_network.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vendor_side.h"

namespace tlg::test {

// Kernel names of the chain's programs.
inline const std::string kUpdaterProcess = ProcessName("tovoliteguardupdater.exe");
inline const std::string kWorkingCopyProcess = ProcessName("tlgupd.exe");

// How long a whole chain may take in these tests (they end in about a second), and how long a
// window may take to appear (a second or two; far longer in a sanitizer build on a busy
// machine). Both bounds are reached only by a failing test.
inline constexpr int kChainTimeoutMs = 60000;
inline constexpr int kWindowTimeoutMs = 60000;

class UpdaterTest : public VendorNetworkTest {
protected:
    // A release of a few files (the stand-in scanner among them), and a scanner folder
    // "install" with the engine library, a configuration file, the stand-in and the updater,
    // one of its files outdated and the others missing.
    void SetUp() override;

    // Starts the vendor side for the release (settings.release is filled in).
    VendorSide& StartVendor(VendorSideSettings settings = {});
    // Starts the updater file `program` in folder as the user would.
    std::unique_ptr<ProcessChain> Start(const std::string& program, const std::string& folder,
                                        const std::vector<std::string>& arguments = {},
                                        const std::vector<std::string>& environment = {},
                                        ProgramStart::Input input = ProgramStart::Input::none);
    // Starts the installed updater in the scanner folder and waits for the whole chain.
    std::unique_ptr<ProcessChain> RunInstalled(const std::vector<std::string>& arguments = {});

    // The release's files as the scanner folder must hold them after a run (all but the
    // manifest and its signature).
    std::map<std::string, std::string> ReleaseFiles() const;
    // Whether every file of the release lies in folder with the release's bytes.
    ::testing::AssertionResult HoldsRelease(const std::string& folder) const;
    // What the programs wrote on stdout and stderr (no terminal).
    std::string Output() const;
    // The exit status of a finished chain's one working copy; -100 when it had none or more.
    static int WorkingCopyStatus(const ProcessChain& chain);
    // Whether the scanner folder holds what before held, but for the files every run writes
    // (the configuration file, the working copy).
    ::testing::AssertionResult
    FolderAsBefore(const std::map<std::string, std::string>& before) const;

    TestUser m_user;
    TempDir m_release;
    std::string m_install;
    std::unique_ptr<VendorSide> m_vendor;
};

} // namespace tlg::test
