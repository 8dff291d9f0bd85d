#include "update/update_run.h"

#include "catalog/message_catalog.h"
#include "settings/settings.h"
#include "update/delta_download.h"
#include "update/delta_source.h"
#include "update/entry_check.h"
#include "update/file_download.h"
#include "update/locator.h"
#include "update/manifest.h"
#include "update/manifest_name.h"
#include "update/program_object.h"
#include "update/progress.h"
#include "update/proxy_copy.h"
#include "update/release_trust.h"
#include "update/runtime_check.h"
#include "update/set_switch.h"
#include "update/staged_files.h"
#include "update/stale_temp_files.h"
#include "update/transfer.h"
#include "win32/message_box.h"
#include "win32/synch.h"
#include "win32/winsock.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kManifestName = "tlgrep.ini";
constexpr int kTries = 8;

constexpr int kTextDownloadingUpdate = 5;
constexpr int kTextUpdateError = 6;
constexpr int kTextErrorCaption = 7;
constexpr int kTextDownloading = 8;
constexpr int kTextConnectionError = 9;

// The manifest's buffer. It is not value-initialised: pages that the manifest never reaches
// are never touched, so they cost no memory.
std::unique_ptr<char[]> TakeManifestBuffer() {
    return std::unique_ptr<char[]>(new (std::nothrow) char[kLargestBody]);
}

// Whether the user has stopped the run (the window's Stop, its close box, Enter, Escape).
bool StopAsked() {
    return g_UpdateProgress.bClosing.load() != 0;
}

// An error message of the run, owned by no window; the worker waits until it is closed. The
// progress record keeps that one was shown. A run the user stopped shows none: the window
// says that it stopped. A notice, when there is one, follows the text on a line of its own.
void ShowRunError(int text, const std::string& notice = "") {
    if (StopAsked()) return;
    g_UpdateProgress.bErrorShown = 1;
    const std::string shown = notice.empty() ? GetText(text) : GetText(text) + ("\n" + notice);
    MessageBoxA(nullptr, shown.c_str(), GetText(kTextErrorCaption), MB_OK);
}

// A program's body shorter than 1,000 bytes is an error page, not the file.
bool IsShortProgram(const std::string& object, std::int64_t received) {
    return IsProgramObject(object) && received < kLeastProgramSize;
}

class UpdateRun {
public:
    UpdateRun(const ServerUrl& server, const Settings& settings, StagedFiles& staged)
        : m_server(server), m_staged(staged), m_sweptFolders{""} {
        CopyProxySettings(settings, m_request);
        m_request.strServer = server.strHost;
        m_request.pProgressText = &g_UpdateProgress.strTransfer;
        m_request.pStopFlag = &g_UpdateProgress.bClosing;
    }

    // Fetches the manifest and handles its entries; returns when the run is over. The files
    // fetched wait beside their targets until every entry is done, and then switch into place
    // as one set; a run that fails an entry switches nothing, and keeps what it fetched for
    // the next run. Files that arrived whole but could not be written (a full disk) are
    // reported once, at the end.
    void Run() {
        const bool worked = WorkThroughManifest();
        // A stopped run writes and renames nothing more: what it kept stays for the next run,
        // its record as it was appended to.
        if (StopAsked()) return;
        const bool whole = worked && !m_bWriteFailed;
        const SwitchOutcome outcome = whole ? SwitchSet(m_ready) : SwitchOutcome::not_started;
        if (whole && outcome != SwitchOutcome::switched) m_bWriteFailed = true;
        // After a switch every entry has been seen: whatever else was kept is of no use.
        if (outcome == SwitchOutcome::not_started)
            m_staged.Rewrite();
        else
            m_staged.Clear(m_ready);
        m_trust.KeepVerifiedFiles();
        if (m_bWriteFailed) ShowRunError(kTextUpdateError);
    }

private:
    // False when the manifest could not be had or an entry failed for good.
    bool WorkThroughManifest() {
        std::unique_ptr<char[]> manifest = TakeManifestBuffer();
        g_UpdateProgress.strStatus.Set(GetText(kTextDownloadingUpdate));
        m_request.strObject = AppendUrlPart(m_server.strPath, kManifestName);
        int length = 0;
        int status = 0;
        // Only a successful answer is the manifest: an error page (a folder that is not there,
        // a server in trouble, a proxy that refuses) is not.
        if (!manifest ||
            !m_request.Transfer(kTransferAgent, manifest.get(), kLargestBody, kLargestBody, length,
                                status) ||
            status != kHttpOk ||
            !m_trust.Establish(
                m_request, m_server.strPath,
                std::string_view(manifest.get(), static_cast<std::size_t>(length)))) {
            // With keys pinned, the user learns since when the installation is unverified.
            const std::string notice = UnverifiedReleaseNotice();
            if (!notice.empty()) g_UpdateProgress.bUnverified = 1;
            ShowRunError(kTextUpdateError, notice);
            return false;
        }
        // A signed release whose signature does not cover a delta index is fetched as plain
        // files only.
        std::optional<Sha256Digest> indexDigest;
        if (m_trust.AllowsDeltaIndex(indexDigest)) m_deltas.emplace(m_server.strPath, indexDigest);
        g_UpdateProgress.iManifestSize = length;
        int position = 0;
        while (position < length) {
            g_UpdateProgress.iManifestPos = position;
            const auto entry =
                ParseManifestLine(NextManifestLine(manifest.get(), length, position));
            // A line that does not fit the format's limits gives no entry to trust: skipped.
            if (StopAsked() || (entry && !HandleEntry(*entry))) return false;
        }
        return true;
    }

    // False when the entry failed for good and the rest of the manifest must be skipped.
    bool HandleEntry(const ManifestEntry& entry) {
        // A name that would leave the installation folder, or that the release's signed list
        // does not hold, is never fetched nor written.
        if (!IsSafeManifestName(entry.strName.c_str()) || !m_trust.Names(entry.strName))
            return true;
        if (IsEntryCurrent(entry) && m_trust.VouchesForLocalFile(entry.strName)) {
            m_staged.Remove(entry.strName);
            return true;
        }
        const std::string folder = FolderOfFile(entry.strName);
        if (m_sweptFolders.insert(folder).second) SweepStaleTempFiles(folder, m_staged.Temps());
        FileDownload download(entry, m_trust.Vouch(entry.strName), m_staged);
        if (download.TakeUpKept()) return Ready(entry);
        int attempt = 1;
        // Unless a first part of the plain file is kept, a patch or compressed copy that the
        // delta index offers is the first try; when it fails, the other tries fetch the plain
        // file.
        const auto offer =
            m_deltas && download.Received() == 0 ? m_deltas->Offer(m_request, entry) : std::nullopt;
        if (offer) {
            if (TryDelta(entry, *offer)) return true;
            ++attempt;
        }
        for (; attempt <= kTries; ++attempt) {
            if (StopAsked()) return false;
            if (TryDownload(entry, download)) return true;
        }
        ShowRunError(kTextConnectionError);
        return false;
    }

    void ShowDownloading(const ManifestEntry& entry) {
        std::string status = GetText(kTextDownloading);
        status += entry.strName;
        g_UpdateProgress.strStatus.Set(status);
        m_request.strServer = m_server.strHost;
    }

    // The object is decoded as it arrives into a pending file beside the entry's file, which
    // waits among the staged files like a plain download; the transfer bar counts the object's
    // bytes.
    bool TryDelta(const ManifestEntry& entry, const DeltaOffer& offer) {
        ShowDownloading(entry);
        m_request.strObject = m_deltas->ObjectPath(offer.object);
        DeltaDownload download(entry, *offer.pFile, m_trust.Vouch(entry.strName), offer.bPatch);
        TransferReply reply;
        const int ok = m_request.Stream(kTransferAgent, download.Range(offer.object), download,
                                        static_cast<int>(offer.object.uSize), reply);
        Sleep(1);
        if (download.WriteFailed()) {
            m_bWriteFailed = true;
            return true;
        }
        if (!ok || !download.Verified()) return false;
        if (!download.Stage(m_staged)) {
            m_bWriteFailed = true;
            return true;
        }
        return Ready(entry);
    }

    // The body streams into a pending file beside the entry's file; a try after a cut
    // transfer asks only for what is missing.
    bool TryDownload(const ManifestEntry& entry, FileDownload& download) {
        ShowDownloading(entry);
        m_request.strObject = AppendUrlPart(m_server.strPath, entry.strName);
        const int displayTotal =
            entry.iSize > INT_MAX - kDisplayMargin ? INT_MAX : entry.iSize + kDisplayMargin;
        TransferReply reply;
        const int ok =
            m_request.Stream(kTransferAgent, download.NextRange(), download, displayTotal, reply);
        download.Ended(ok != 0, reply);
        Sleep(1);
        // A file that cannot be written is not retried: the file stays as it was, whole, and
        // the next run finds it different again. The run goes on with the next entries.
        if (download.WriteFailed()) {
            m_bWriteFailed = true;
            return true;
        }
        if (!ok) return false;
        if (IsShortProgram(m_request.strObject, download.Received()) || !download.Verified()) {
            download.StartOver();
            return false;
        }
        if (!download.Stage()) {
            m_bWriteFailed = true;
            return true;
        }
        return Ready(entry);
    }

    // The entry's verified file waits among the staged files for the switch.
    bool Ready(const ManifestEntry& entry) {
        const StagedFile* staged = m_staged.Find(entry.strName);
        std::erase_if(m_ready,
                      [&](const StagedFile& file) { return file.strTarget == entry.strName; });
        if (staged) m_ready.push_back(*staged);
        return true;
    }

    ServerUrl m_server;
    TransferRequest m_request;
    ReleaseTrust m_trust;
    std::optional<DeltaSource> m_deltas; // once the manifest is in, where deltas may be used
    StagedFiles& m_staged;
    std::vector<StagedFile> m_ready; // verified this run, in manifest order
    std::set<std::string> m_sweptFolders;
    bool m_bWriteFailed = false;
};

// Everything the run holds lives in here, so that all of it, the configuration file's
// record included, is released before bFinished is set.
void UpdateBody() {
    WSADATA sockets;
    const bool socketsStarted = WSAStartup(MAKEWORD(2, 0), &sockets) == 0;
    {
        // A switch that a killed run left half done is completed before anything else; then the
        // leftovers of a run that was killed go, all but the files kept for later.
        CompleteInterruptedSwitch();
        StagedFiles staged;
        staged.Load();
        SweepStaleTempFiles("", staged.Temps());
        Settings settings;
        settings.Load();
        const auto server = SplitServerUrl(LocateUpdateServer());
        if (server) {
            if (!CheckRuntimeLibraries()) InstallRuntimeLibraries();
            UpdateRun(*server, settings, staged).Run();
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
