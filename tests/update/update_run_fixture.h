// A temporary installation folder and the update run's surroundings for tests: the registry
// hives, the language, the progress record and the message boxes are the test's own, and the
// run is pointed at a locator on the test's loopback address.
#pragma once

#include "catalog/message_catalog.h"
#include "settings/install_folder.h"
#include "tests/support/scratch_folder.h"
#include "update/checksum.h"
#include "update/locator.h"
#include "update/progress.h"
#include "update/runtime_check.h"
#include "update/try_pacing.h"
#include "update/update_run.h"
#include "user/display/message_box_log.h"

#include "tests/support/file_bytes.h"
#include "tests/support/locator_service.h"
#include "tests/support/scripted_http_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace tlg::test {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path) {
    return tlg::test::ReadFile(path);
}

inline void WriteText(const fs::path& path, const std::string& text) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A manifest line for a file's bytes.
inline std::string ManifestLine(const std::string& name, const std::string& bytes) {
    return name + ";" + std::to_string(bytes.size()) + ";" +
           std::to_string(ComputeChecksum(bytes.data(), bytes.size())) + "\r\n";
}

// A scripted connection that answers with the body, whole, and closes.
// A signed run asks for the manifest and the signature file in folder together, so either may
// reach the server first: paths lists them manifest first, the rest as they came.
inline void ListManifestFirst(std::vector<std::string>& paths, const std::string& folder) {
    if (paths.size() >= 2 && paths[0] == folder + "/tlgrep.sig" &&
        paths[1] == folder + "/tlgrep.ini")
        std::swap(paths[0], paths[1]);
}

inline Script Answer(const std::string& body) {
    return {ScriptStep::Send(HttpResponse(200, "OK", body))};
}

class UpdateRunTest : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", (scratch_.root() / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (scratch_.root() / "machine").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (scratch_.root() / "state").c_str(), 1);
        g_iLang = 1;
        g_UpdateProgress.iManifestSize = 0;
        g_UpdateProgress.iManifestPos = 0;
        g_UpdateProgress.bFinished = 0;
        g_UpdateProgress.bErrorShown = 0;
        g_UpdateProgress.bUnverified = 0;
        g_UpdateProgress.bClosing = 0;
        g_UpdateProgress.bAttended = 0;
        g_UpdateProgress.bServerPaused = 0;
        g_UpdateProgress.strStatus.Set("");
        plat::ui::clear_message_box_calls();
        saved_runtime_ = GetRuntimeInstallerSettings();
        // A failed try is tried again after a millisecond, as long as the run goes on: tests
        // of the pacing set their own.
        SetTryPacingSettings({1, 1, 600000});
        // Most runs find the run-time libraries installed.
        WriteRegistryString(HKEY_CURRENT_USER, "Software\\TovoNet\\TovoLiteGuard", "VCREDIST",
                            "si");
    }
    void TearDown() override {
        SetLocatorSettings(DefaultLocatorSettings());
        SetTryPacingSettings(DefaultTryPacingSettings());
        SetRuntimeInstallerSettings(saved_runtime_);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_CONFIG_DIRS");
        ::unsetenv("XDG_STATE_HOME");
    }

    // The locator on address answers with url.
    void AnswerWith(const std::string& address, const std::string& url) {
        locator_ = std::make_unique<tlg::test::LocatorService>(address, url + ";extra");
        SetLocatorSettings({address, locator_->Port(), 5000});
    }

    // Runs the update on a worker thread, as the main window does, and waits for its end.
    static void RunOnWorker() {
        std::thread worker(RunUpdate, nullptr);
        worker.join();
        EXPECT_EQ(g_UpdateProgress.bFinished.load(), 1);
    }

    static std::vector<std::string> MessageTexts() {
        std::vector<std::string> texts;
        for (const auto& call : plat::ui::message_box_calls())
            texts.push_back(call.caption + ": " + call.text);
        return texts;
    }

    ScratchFolder scratch_; // the current directory is the installation folder
    std::unique_ptr<tlg::test::LocatorService> locator_;
    RuntimeInstallerSettings saved_runtime_;
};

} // namespace tlg::test
