#include "update/update_run.h"

#include "catalog/message_catalog.h"
#include "settings/settings.h"
#include "update/checksum.h"
#include "update/entry_check.h"
#include "files/file_access.h"
#include "update/locator.h"
#include "update/manifest.h"
#include "update/manifest_name.h"
#include "update/progress.h"
#include "update/proxy_copy.h"
#include "update/release_trust.h"
#include "update/runtime_check.h"
#include "update/stale_temp_files.h"
#include "update/transfer.h"
#include "win32/message_box.h"
#include "win32/synch.h"
#include "win32/winsock.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <set>
#include <string>

namespace {

constexpr const char* kAgent = "TovoHTTP 1.0";
constexpr const char* kManifestName = "tlgrep.ini";
constexpr int kBufferSize = 30720000;
constexpr int kTries = 8;
constexpr int kLeastExeSize = 1000;
constexpr int kDisplayMargin = 8192;

constexpr int kTextDownloadingUpdate = 5;
constexpr int kTextUpdateError = 6;
constexpr int kTextErrorCaption = 7;
constexpr int kTextDownloading = 8;
constexpr int kTextConnectionError = 9;
constexpr int kTextLookingForServer = 50;

// A buffer for one body. It is not value-initialised: pages that the body never reaches are
// never touched, so they cost no memory.
std::unique_ptr<char[]> TakeBuffer() {
    return std::unique_ptr<char[]>(new (std::nothrow) char[kBufferSize]);
}

// An error message of the run, owned by no window; the worker waits until it is closed. The
// progress record keeps that one was shown.
void ShowRunError(int text) {
    g_UpdateProgress.bErrorShown = 1;
    MessageBoxA(nullptr, GetText(text), GetText(kTextErrorCaption), MB_OK);
}

// An object path naming an ".exe" anywhere but at its very start is a program; a program's
// body shorter than 1,000 bytes is an error page, not the file.
bool IsShortProgram(const std::string& object, int received) {
    std::string lower = object;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
    const std::size_t exe = lower.find(".exe");
    return exe != std::string::npos && exe != 0 && received < kLeastExeSize;
}

class UpdateRun {
public:
    UpdateRun(const ServerUrl& server, const Settings& settings)
        : m_server(server), m_sweptFolders{""} {
        CopyProxySettings(settings, m_request);
        m_request.strServer = server.strHost;
        m_request.pProgressText = &g_UpdateProgress.strTransfer;
    }

    // Fetches the manifest and handles its entries; returns when the run is over. Files that
    // arrived whole but could not be written (a full disk) are reported once, at the end.
    void Run() {
        WorkThroughManifest();
        if (m_bWriteFailed) ShowRunError(kTextUpdateError);
    }

private:
    void WorkThroughManifest() {
        std::unique_ptr<char[]> manifest = TakeBuffer();
        g_UpdateProgress.strStatus.Set(GetText(kTextDownloadingUpdate));
        m_request.strObject = AppendUrlPart(m_server.strPath, kManifestName);
        int length = 0;
        if (!manifest ||
            !m_request.Transfer(kAgent, manifest.get(), kBufferSize, kBufferSize, length) ||
            !m_trust.Establish(
                m_request, m_server.strPath,
                std::string_view(manifest.get(), static_cast<std::size_t>(length)))) {
            ShowRunError(kTextUpdateError);
            return;
        }
        g_UpdateProgress.iManifestSize = length;
        int position = 0;
        while (position < length) {
            g_UpdateProgress.iManifestPos = position;
            const auto entry =
                ParseManifestLine(NextManifestLine(manifest.get(), length, position));
            // A line that does not fit the format's limits gives no entry to trust: skipped.
            if (entry && !HandleEntry(*entry)) return;
        }
    }

    // False when the entry failed for good and the rest of the manifest must be skipped.
    bool HandleEntry(const ManifestEntry& entry) {
        // A name that would leave the installation folder, or that the release's signed list
        // does not hold, is never fetched nor written.
        if (!IsSafeManifestName(entry.strName.c_str()) || !m_trust.Names(entry.strName))
            return true;
        if (IsEntryCurrent(entry)) return true;
        const std::string folder = FolderOfFile(entry.strName);
        if (m_sweptFolders.insert(folder).second) SweepStaleTempFiles(folder);
        for (int attempt = 1; attempt <= kTries; ++attempt)
            if (TryDownload(entry)) return true;
        ShowRunError(kTextConnectionError);
        return false;
    }

    bool TryDownload(const ManifestEntry& entry) {
        std::unique_ptr<char[]> buffer = TakeBuffer();
        std::string status = GetText(kTextDownloading);
        status += entry.strName;
        g_UpdateProgress.strStatus.Set(status);
        m_request.strServer = m_server.strHost;
        m_request.strObject = AppendUrlPart(m_server.strPath, entry.strName);
        int received = 0;
        const int displayTotal =
            entry.iSize > INT_MAX - kDisplayMargin ? INT_MAX : entry.iSize + kDisplayMargin;
        const int ok =
            buffer ? m_request.Transfer(kAgent, buffer.get(), kBufferSize, displayTotal, received)
                   : 0;
        // A signed release's digest of the body is worked out while the run pauses.
        DownloadCheck vouched =
            m_trust.Vouch(entry.strName, buffer.get(), static_cast<std::size_t>(received));
        Sleep(1);
        if (IsShortProgram(m_request.strObject, received) || !ok) return false;
        if (ComputeChecksum(buffer.get(), static_cast<std::size_t>(received)) != entry.iChecksum ||
            !vouched.Passed())
            return false;
        // A failed write is not retried: the file stays as it was, whole, and the next run
        // finds it different again. The run goes on with the next entries.
        if (!WriteWholeFile(entry.strName.c_str(), buffer.get(), received)) m_bWriteFailed = true;
        return true;
    }

    ServerUrl m_server;
    TransferRequest m_request;
    ReleaseTrust m_trust;
    std::set<std::string> m_sweptFolders;
    bool m_bWriteFailed = false;
};

// Everything the run holds lives in here, so that all of it, the configuration file's
// record included, is released before bFinished is set.
void UpdateBody() {
    WSADATA sockets;
    const bool socketsStarted = WSAStartup(MAKEWORD(2, 0), &sockets) == 0;
    {
        // Before anything is written here, the leftovers of a run that was killed go.
        SweepStaleTempFiles("");
        Settings settings;
        settings.Load();
        g_UpdateProgress.strStatus.Set(GetText(kTextLookingForServer));
        const auto server = SplitServerUrl(LocateUpdateServer());
        if (server) {
            if (!CheckRuntimeLibraries()) InstallRuntimeLibraries();
            UpdateRun(*server, settings).Run();
        }
    }
    if (socketsStarted) WSACleanup();
}

} // namespace

unsigned int RunUpdate(void*) {
    UpdateBody();
    g_UpdateProgress.bFinished = 1;
    return 0;
}
