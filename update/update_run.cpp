#include "update/update_run.h"

#include "catalog/message_catalog.h"
#include "catalog/text_inserts.h"
#include "files/file_access.h"
#include "settings/settings.h"
#include "update/delta_download.h"
#include "update/delta_source.h"
#include "update/entry_check.h"
#include "update/failure_cause.h"
#include "update/file_download.h"
#include "update/locator.h"
#include "update/manifest.h"
#include "update/manifest_name.h"
#include "update/network_wait.h"
#include "update/prefetcher.h"
#include "update/program_object.h"
#include "update/progress.h"
#include "update/proxy_copy.h"
#include "update/release_trust.h"
#include "update/run_log.h"
#include "update/run_record.h"
#include "update/runtime_check.h"
#include "update/server_pause.h"
#include "update/set_switch.h"
#include "update/staged_files.h"
#include "update/stale_temp_files.h"
#include "update/transfer.h"
#include "update/try_pacing.h"
#include "update/utc_time.h"
#include "win32/crt.h"
#include "win32/files.h"
#include "win32/message_box.h"
#include "win32/synch.h"
#include "win32/user.h"
#include "win32/winsock.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kManifestName = "tlgrep.ini";
constexpr int kTries = 8;

// Pauses between tries are waited out in slices this long, so that a stop ends them at once.
constexpr std::chrono::milliseconds kWaitSlice{100};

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

// A number in [0, 1) for the jitter of the pauses between tries.
double Jitter() {
    unsigned int value = 0;
    rand_s(&value);
    return value / 4294967296.0;
}

// A line of the run's record: kept in the user's log, and shown as the display shows such
// lines (above the status block on a terminal, on standard output for a run nobody watches,
// not at all in a window).
void RecordLine(const std::string& line) {
    AppendRunLog(std::chrono::system_clock::now(), line);
    ShowRecordLine(line.c_str());
}

// The pause a busy server asked for in its answer, if it named one.
std::optional<std::chrono::seconds> AskedPause(const TransferReply& reply) {
    if (reply.strRetryAfter.empty()) return std::nullopt;
    return ParseRetryAfter(reply.strRetryAfter, std::chrono::system_clock::now());
}

// Waits out a pause between tries; while a server's asked-for pause runs, the status line
// says so, counting down. False when the user stopped the run meanwhile.
bool WaitOut(std::chrono::milliseconds pause, bool asked) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + pause;
    long long shown = -1;
    while (!StopAsked()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) return true;
        const long long seconds = (left.count() + 999) / 1000;
        if (asked && seconds != shown) {
            g_UpdateProgress.strStatus.Set(
                GetTextWith(kTextServerBusyRetrying, {std::to_string(seconds)}));
            shown = seconds;
        }
        Sleep(static_cast<DWORD>(std::min(left, kWaitSlice).count()));
    }
    return false;
}

// A program's body shorter than 1,000 bytes is an error page, not the file.
bool IsShortProgram(const std::string& object, std::int64_t received) {
    return IsProgramObject(object) && received < kLeastProgramSize;
}

// A file's progress is shown against its size and a margin.
int DisplayTotalOf(const ManifestEntry& entry) {
    return entry.iSize > INT_MAX - kDisplayMargin ? INT_MAX : entry.iSize + kDisplayMargin;
}

// A file fetched ahead is one that keeps no first part across runs and that the delta index
// never offers: what its tries record and what they ask for is the same on any thread.
static_assert(kLargestPrefetched <= kKeptPartSize && kLargestPrefetched <= kLeastDeltaEntry);

// One line of the manifest: where it starts, and its entry (none for a line too long to parse).
struct ListedEntry {
    int iPosition = 0;
    std::optional<ManifestEntry> entry;
};

std::vector<ListedEntry> ListEntries(const char* manifest, int length) {
    std::vector<ListedEntry> listed;
    int position = 0;
    while (position < length) {
        ListedEntry line;
        line.iPosition = position;
        line.entry = ParseManifestLine(NextManifestLine(manifest, length, position));
        listed.push_back(std::move(line));
    }
    return listed;
}

// What the run found out about an entry it must fetch, or whether it is current, once it
// looked at it (in its turn, or ahead of it while a transfer was under way).
struct LookedAt {
    bool bCurrent = false;
    std::unique_ptr<FileDownload> download;
    bool bKeptWhole = false; // what an earlier run kept is the whole file, verified again
    int iPrefetched = -1;    // the number of its first try made ahead, if one was queued
};

class UpdateRun {
public:
    UpdateRun(const ServerUrl& server, const Settings& settings, StagedFiles& staged,
              RunRecord& record)
        : m_server(server), m_staged(staged), m_record(record),
          m_pacer(GetTryPacingSettings(), Jitter), m_sweptFolders{""} {
        CopyProxySettings(settings, m_request);
        m_request.strServer = server.strHost;
        m_request.bSecure = server.bSecure;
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
        m_trust.KeepVerifiedFiles();
        const bool whole = worked && !m_bWriteFailed;
        const SwitchOutcome outcome = whole ? SwitchSet(m_ready) : SwitchOutcome::not_started;
        if (whole && outcome != SwitchOutcome::switched) {
            m_bWriteFailed = true;
            m_cause.clear();
        }
        // After a switch every entry has been seen: whatever else was kept is of no use.
        if (outcome == SwitchOutcome::not_started)
            m_staged.Rewrite();
        else
            m_staged.Clear(m_ready);
        if (m_bWriteFailed) ShowRunError(kTextUpdateError, m_cause);
    }

private:
    // False when the manifest could not be had or an entry failed for good.
    bool WorkThroughManifest() {
        std::unique_ptr<char[]> manifest = TakeManifestBuffer();
        int length = 0;
        int attempts = 0;
        // The signature file is asked for beside the manifest, on a connection of its own.
        if (manifest) m_trust.AskForSignature(m_request, m_server.strPath);
        bool fetched = manifest && FetchManifest(manifest.get(), length, attempts);
        // A proxy or server that takes one connection at a time may have given it to the
        // signature file's request: when that one was answered while the manifest's was not,
        // the manifest is asked for again, alone.
        if (!fetched && m_bNoAnswer && !StopAsked() && m_trust.WaitForSignatureRequest())
            fetched = FetchManifest(manifest.get(), length, attempts);
        if (!fetched) m_trust.LeaveSignatureRequest();
        if (!fetched ||
            !m_trust.Establish(m_request, m_server.strPath,
                               std::string_view(manifest.get(), static_cast<std::size_t>(length)),
                               attempts > 1)) {
            // With keys pinned, the user learns since when the installation is unverified.
            const std::string notice = UnverifiedReleaseNotice();
            if (!notice.empty()) g_UpdateProgress.bUnverified = 1;
            std::string shown = fetched && !m_trust.Cause().empty() ? m_trust.Cause() : m_cause;
            if (!notice.empty()) shown += (shown.empty() ? "" : "\n") + notice;
            ShowRunError(kTextUpdateError, shown);
            return false;
        }
        // A signed release whose signature does not cover a delta index is fetched as plain
        // files only.
        std::optional<Sha256Digest> indexDigest;
        if (m_trust.AllowsDeltaIndex(indexDigest)) m_deltas.emplace(m_server.strPath, indexDigest);
        g_UpdateProgress.iManifestSize = length;
        m_entries = ListEntries(manifest.get(), length);
        m_looked.resize(m_entries.size());
        m_prefetcher.emplace(m_request);
        for (m_current = 0; m_current < m_entries.size(); ++m_current) {
            g_UpdateProgress.iManifestPos = m_entries[m_current].iPosition;
            // A line that does not fit the format's limits gives no entry to trust: skipped.
            const bool goesOn =
                !StopAsked() && (!m_entries[m_current].entry || HandleEntry(m_current));
            // The workers stop before a download they may still fill goes; nothing more is
            // asked for the delta index.
            if (!goesOn) {
                m_prefetcher->Halt();
                if (m_deltas) m_deltas->Leave();
            }
            m_looked[m_current].reset();
            if (!goesOn) return false;
        }
        return true;
    }

    // A name that would leave the installation folder, or that the release's signed list does
    // not hold, is never fetched nor written.
    bool Listed(const ManifestEntry& entry) const {
        return IsSafeManifestName(entry.strName.c_str()) && m_trust.Names(entry.strName);
    }

    // Looks at the listed entry of line index, once: whether it is current, else what is kept
    // of it and where its download goes.
    LookedAt& LookAt(std::size_t index) {
        std::unique_ptr<LookedAt>& looked = m_looked[index];
        if (looked) return *looked;
        looked = std::make_unique<LookedAt>();
        const ManifestEntry& entry = *m_entries[index].entry;
        if (IsEntryCurrent(entry) && m_trust.VouchesForLocalFile(entry.strName)) {
            looked->bCurrent = true;
            return *looked;
        }
        const std::string folder = FolderOfFile(entry.strName);
        if (m_sweptFolders.insert(folder).second) SweepStaleTempFiles(folder, m_staged.Temps());
        looked->download =
            std::make_unique<FileDownload>(entry, m_trust.Vouch(entry.strName), m_staged);
        looked->bKeptWhole = looked->download->TakeUpKept();
        return *looked;
    }

    // Looks at the next entry from the one the run is at on, while the bounds leave room, and
    // queues its first try when it must be fetched. It stops at a file that the run fetches
    // itself (a large one, or one with a first part kept): nothing after it goes out before it.
    // True when it queued a try or passed an entry.
    bool LookAhead() {
        m_nextAhead = std::max(m_nextAhead, m_current);
        while (m_nextAhead < m_entries.size() &&
               m_nextAhead <= m_current + static_cast<std::size_t>(kEntriesAhead)) {
            const std::size_t index = m_nextAhead;
            const std::optional<ManifestEntry>& entry = m_entries[index].entry;
            if (!entry || !Listed(*entry)) {
                ++m_nextAhead;
                continue;
            }
            if (entry->iSize >= kLargestPrefetched) {
                AskForDeltaIndexFor(index);
                return false;
            }
            if (!m_prefetcher->HasRoom(entry->iSize)) return false;
            LookedAt& looked = LookAt(index);
            const bool fetched = looked.download && !looked.bKeptWhole;
            if (fetched && looked.download->Received() != 0) return false;
            ++m_nextAhead;
            if (fetched) {
                looked.download->RunAhead();
                looked.iPrefetched = m_prefetcher->Queue(
                    AppendUrlPart(m_server.strPath, entry->strName), *looked.download,
                    looked.download->NextRange(), DisplayTotalOf(*entry), entry->iSize);
            }
            return true;
        }
        return false;
    }

    // The first entry the delta index may serve (large, neither current nor kept in part or
    // whole) starts the index's request as soon as the look-ahead meets it, so that it
    // travels while the earlier files still arrive; the run takes it at that entry.
    void AskForDeltaIndexFor(std::size_t index) {
        if (!m_deltas || m_deltas->Asked() || m_entries[index].entry->iSize < kLeastDeltaEntry ||
            StopAsked())
            return;
        const LookedAt& looked = LookAt(index);
        if (looked.download && !looked.bKeptWhole && looked.download->Received() == 0)
            m_deltas->Ask(m_request);
    }

    // Only a successful answer is the manifest: an error page (a folder that is not there, a
    // server in trouble, a proxy that refuses) is not. A busy server's asked-for pause is
    // waited out when it fits the run's bound; any other failure ends the run at once.
    // attempts receives the number of requests made.
    bool FetchManifest(char* buffer, int& length, int& attempts) {
        m_request.strObject = AppendUrlPart(m_server.strPath, kManifestName);
        for (int attempt = 1;; ++attempt) {
            attempts = attempt;
            g_UpdateProgress.strStatus.Set(GetText(kTextDownloadingUpdate));
            TransferReply reply;
            const int ok = m_request.Transfer(kTransferAgent, buffer, kLargestBody, kLargestBody,
                                              length, reply);
            if (ok && reply.iStatus == kHttpOk) return true;
            m_bNoAnswer = !ok && reply.iStatus == 0 && reply.dwError != 0;
            if (ok || reply.dwError != 0)
                m_cause = DescribeRequestFailure(Place(), reply.dwError, ok ? reply.iStatus : 0);
            else if (!StopAsked())
                m_cause = DescribeOversizeBody(kManifestName, kLargestBody - 1);
            const auto asked = AskedPause(reply);
            if (!asked || StopAsked()) return false;
            const auto pause = m_pacer.PauseAfter(attempt, TryFailure::server_busy, asked);
            KeepPauseBeyondTheRun();
            if (!pause || !WaitOut(*pause, true)) return false;
        }
    }

    // Where the request of the moment goes, for the cause of its failure.
    RequestPlace Place() const {
        const bool proxied = m_request.bUseProxy != 0 && !m_request.strProxyAddress.empty();
        return {m_request.strServer, m_request.strObject,
                proxied ? m_request.strProxyAddress + ":" + std::to_string(m_request.iProxyPort)
                        : std::string()};
    }

    // A server's asked-for pause that no run may wait out is kept, so that unattended runs
    // leave the server alone until it is over.
    void KeepPauseBeyondTheRun() {
        if (const auto pause = m_pacer.ServerPause())
            KeepServerPause(std::chrono::system_clock::now(), *pause);
    }

    // What went wrong with a try, for its pacing and its cause: no answer, an answer other
    // than the object, or an object that is not the file.
    void NoteFailure(const ManifestEntry& entry, const TransferReply& reply) {
        m_prefetcher->Failed();
        m_asked = AskedPause(reply);
        if (reply.iStatus != 0 && !reply.bObject) {
            m_failure = FailureOfStatus(reply.iStatus);
            m_cause = DescribeRequestFailure(Place(), 0, reply.iStatus);
        } else if (reply.dwError != 0) {
            m_failure = TryFailure::transport;
            m_cause = DescribeRequestFailure(Place(), reply.dwError, 0);
        } else {
            m_failure = TryFailure::bad_answer;
            m_cause = DescribeMismatch(entry.strName);
        }
    }

    // Waits before the next try as the failure asks; false when the run must not wait that
    // long (its bound is reached, or the server asked for more than the run has left) or the
    // user stopped it.
    bool PauseBeforeNextTry(int attempt) {
        const auto pause = m_pacer.PauseAfter(attempt, m_failure, m_asked);
        KeepPauseBeyondTheRun();
        return pause && WaitOut(*pause, m_asked.has_value() && *m_asked > std::chrono::seconds(0));
    }

    // A write that failed keeps its cause for the report at the end of the run.
    void NoteWriteFailure(const ManifestEntry& entry, DWORD error) {
        m_prefetcher->Failed();
        if (!m_bWriteFailed) m_cause = DescribeWriteFailure(entry.strName, error);
        m_bWriteFailed = true;
    }

    // False when the entry of line index failed for good and the rest of the manifest must be
    // skipped.
    bool HandleEntry(std::size_t index) {
        const ManifestEntry& entry = *m_entries[index].entry;
        if (!Listed(entry)) return true;
        m_record.Checked();
        // The first tries of this file and of those that follow go out while it is handled.
        while (LookAhead()) {
        }
        LookedAt& looked = LookAt(index);
        if (looked.bCurrent) {
            m_staged.Remove(entry.strName);
            return true;
        }
        FileDownload& download = *looked.download;
        if (looked.bKeptWhole) return Ready(entry);
        int attempt = 1;
        if (looked.iPrefetched >= 0) {
            const int number = std::exchange(looked.iPrefetched, -1);
            const auto counted = TakeFirstTry(entry, download, number);
            if (StopAsked()) return false;
            if (counted) {
                if (*counted) return true;
                if (attempt == kTries || !PauseBeforeNextTry(attempt)) return FailedForGood();
                ++attempt;
            }
        }
        // Unless a first part of the plain file is kept, a patch or compressed copy that the
        // delta index offers is the first try; when it fails, the other tries fetch the plain
        // file.
        const auto offer =
            m_deltas && download.Received() == 0 ? m_deltas->Offer(m_request, entry) : std::nullopt;
        if (offer) {
            if (TryDelta(entry, *offer)) return true;
            if (!PauseBeforeNextTry(attempt)) return FailedForGood();
            ++attempt;
        }
        for (;; ++attempt) {
            if (StopAsked()) return false;
            if (TryDownload(entry, download)) return true;
            if (attempt == kTries || !PauseBeforeNextTry(attempt)) return FailedForGood();
        }
    }

    // An entry that failed every try it was given ends the run with the connection error and
    // the last try's cause; no request goes out after it.
    bool FailedForGood() {
        m_prefetcher->Halt();
        if (m_deltas) m_deltas->Leave();
        ShowRunError(kTextConnectionError, m_cause);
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
            NoteWriteFailure(entry, download.WriteError());
            return true;
        }
        if (!ok || !download.Verified()) {
            NoteFailure(entry, ok ? TransferReply{} : reply);
            return false;
        }
        if (!download.Stage(m_staged)) {
            NoteWriteFailure(entry, GetLastError());
            return true;
        }
        return Ready(entry, static_cast<std::int64_t>(offer.object.uSize),
                     offer.bPatch ? FetchKind::delta : FetchKind::compressed);
    }

    // The first try made ahead, taken when the run comes to its entry: its status text now,
    // its transfer bar following the try until it ends. Whether the file is done, as for a try
    // of the run's own; empty when the try does not count (it was never made, or got no answer
    // or its file could not be written, while others ran beside it) and the run makes its
    // first try itself.
    std::optional<bool> TakeFirstTry(const ManifestEntry& entry, FileDownload& download,
                                     int number) {
        ShowDownloading(entry);
        m_request.strObject = AppendUrlPart(m_server.strPath, entry.strName);
        const auto ahead = m_prefetcher->Take(number, g_UpdateProgress.strTransfer,
                                              [this] { return LookAhead(); });
        if (!ahead) {
            download.Ended(false, TransferReply{});
            return std::nullopt;
        }
        const bool noAnswer = ahead->iResult == 0 && ahead->reply.iStatus == 0 &&
                              ahead->reply.dwError != 0 && !StopAsked();
        const bool diskFull = download.WriteFailed() && download.WriteError() == ERROR_DISK_FULL;
        // A proxy that serves one connection at a time may have turned the try away for the
        // delta index's request: the try is made again once that one has ended.
        const bool crowded =
            ahead->bCrowded || (noAnswer && m_deltas && m_deltas->WaitForRequest());
        if (crowded && (noAnswer || diskFull)) {
            if (diskFull)
                DropTriesAhead();
            else
                m_prefetcher->Failed();
            download.StartAgainAlone();
            return std::nullopt;
        }
        return Judge(entry, download, ahead->iResult, ahead->reply);
    }

    // A disk that filled while tries ran ahead: they all end, and what they brought for the
    // entries after this one is given back, so that the rest of the run finds the room that
    // one try after the other would have found.
    void DropTriesAhead() {
        m_prefetcher->Halt();
        for (std::size_t index = m_current + 1; index < m_looked.size(); ++index) {
            LookedAt* looked = m_looked[index].get();
            if (!looked || looked->iPrefetched < 0) continue;
            looked->iPrefetched = -1;
            looked->download->StartAgainAlone();
        }
    }

    // The body streams into a pending file beside the entry's file; a try after a cut
    // transfer asks only for what is missing.
    bool TryDownload(const ManifestEntry& entry, FileDownload& download) {
        ShowDownloading(entry);
        m_request.strObject = AppendUrlPart(m_server.strPath, entry.strName);
        TransferReply reply;
        const int ok = m_request.Stream(kTransferAgent, download.NextRange(), download,
                                        DisplayTotalOf(entry), reply);
        Sleep(1);
        return Judge(entry, download, ok, reply);
    }

    // Whether the try that ended with ok and reply brought the entry's file (or one that cannot
    // be written, which is not tried again).
    bool Judge(const ManifestEntry& entry, FileDownload& download, int ok,
               const TransferReply& reply) {
        download.Ended(ok != 0, reply);
        // A file that cannot be written is not retried: the file stays as it was, whole, and
        // the next run finds it different again. The run goes on with the next entries.
        if (download.WriteFailed()) {
            NoteWriteFailure(entry, download.WriteError());
            return true;
        }
        if (!ok) {
            NoteFailure(entry, reply);
            return false;
        }
        if (IsShortProgram(m_request.strObject, download.Received()) || !download.Verified()) {
            download.StartOver();
            NoteFailure(entry, TransferReply{});
            return false;
        }
        if (!download.Stage()) {
            NoteWriteFailure(entry, GetLastError());
            return true;
        }
        m_prefetcher->Widen();
        return Ready(entry, download.Received(), FetchKind::whole);
    }

    // The entry's verified file waits among the staged files for the switch; one fetched in
    // this run (bytes of it over the wire, and how) is a line of the run's record.
    bool Ready(const ManifestEntry& entry, std::int64_t fetched = 0,
               FetchKind kind = FetchKind::whole) {
        if (fetched > 0)
            RecordLine(m_record.Fetched(entry.strName, fetched, m_server.strHost, kind));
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
    RunRecord& m_record;
    TryPacer m_pacer;
    // The last failure: its kind and the pause the server asked for, for the next try's
    // pacing; its cause, said beside the run's error.
    TryFailure m_failure = TryFailure::bad_answer;
    std::optional<std::chrono::seconds> m_asked;
    std::string m_cause;
    std::vector<StagedFile> m_ready; // verified this run, in manifest order
    std::set<std::string> m_sweptFolders;
    bool m_bWriteFailed = false;
    bool m_bNoAnswer = false; // the manifest's last request got no answer
    std::vector<ListedEntry> m_entries;
    std::vector<std::unique_ptr<LookedAt>> m_looked; // by line, once looked at
    std::size_t m_current = 0;                       // the line the run is at
    std::size_t m_nextAhead = 0;                     // the next line to look at ahead
    // Declared last, so that its workers have stopped before the downloads they fill go.
    std::optional<Prefetcher> m_prefetcher;
};

// A run nobody started by hand (at login, from a timer) leaves a server alone that asked for a
// pause no earlier run could wait out: it ends at once, without a request, and says so. True
// when this run is such a one.
bool HoldsForAServersPause() {
    if (g_UpdateProgress.bAttended.load() != 0) return false;
    const auto until = KeptServerPause(std::chrono::system_clock::now());
    if (!until) return false;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(until->time_since_epoch());
    RecordLine(GetTextWith(kTextServerPauseKept, {FormatUtcTime(seconds.count())}));
    g_UpdateProgress.bServerPaused = 1;
    return true;
}

// How the run ended, for its summary line.
RunResult ResultOf(const RunRecord& record) {
    if (StopAsked()) return RunResult::stopped;
    if (g_UpdateProgress.bErrorShown.load() != 0) return RunResult::failed;
    return record.FilesFetched() > 0 ? RunResult::updated : RunResult::up_to_date;
}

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
        if (!HoldsForAServersPause()) {
            RunRecord record(std::chrono::steady_clock::now());
            g_UpdateProgress.strStatus.Set(GetText(kTextLookingForServer));
            // At login the network may not be up yet; the locator's request waits for it (the
            // run goes on when it does not come, and says so as it would have).
            if (g_UpdateProgress.bAtStartup.load() != 0) WaitForNetwork(StopAsked);
            const auto server = SplitServerUrl(LocateUpdateServer());
            if (server) {
                if (!CheckRuntimeLibraries()) InstallRuntimeLibraries();
                UpdateRun(*server, settings, staged, record).Run();
                const RunResult result = ResultOf(record);
                RunRecord::ShowEnd(result);
                RecordLine(record.Summary(result, std::chrono::steady_clock::now()));
            }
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
