// One manifest entry's body on its way into place: streamed by the transfer into a pending file
// beside its target (files/pending_file.h), its checksum and, in a signed release, its SHA-256
// worked out as the bytes pass, so that no body is ever held whole in memory. The bytes that
// arrived stay across the tries of a run: a try after a cut transfer goes on from where the
// last one stopped, as long as the server still has the same object (its validator). A file
// that passes is kept, verified, among the run's staged files until the set switches; the
// first part of a large file is kept there too, so that a later run can go on with it.
#pragma once

#include "files/pending_file.h"
#include "update/checksum.h"
#include "update/manifest.h"
#include "update/release_trust.h"
#include "update/staged_files.h"
#include "update/transfer.h"

#include <cstdint>
#include <optional>
#include <string>

// A file's progress is shown against its size and this margin; a body that runs past both is
// not the file.
constexpr int kDisplayMargin = 8192;

// Files from this size up keep their first part for a later run when a transfer is cut;
// smaller ones start over, which costs less than recording them.
constexpr std::int64_t kKeptPartSize = 1024 * 1024;

class FileDownload : public BodySink {
public:
    FileDownload(const ManifestEntry& entry, DownloadCheck check, StagedFiles& staged);
    // A first part that the staged files record stays for a later run; anything else that
    // arrived is deleted.
    ~FileDownload() override;

    // Takes up what an earlier try or run kept for the entry. True when that is the whole
    // file, verified again now: nothing is left to fetch. A partial file is gone on with by the
    // next try; a kept file that is not the entry's is deleted.
    bool TakeUpKept();

    // The part of the object a try asks for: what is still missing, or the whole object.
    BodyRange NextRange() const;

    // The next try runs ahead of the run, on another thread: what it would change in the staged
    // files' record waits until the run's thread takes note of its end (Ended).
    void RunAhead() { m_bAhead = true; }

    // Takes note of how a try's transfer ended: what arrived of an object whose validator is
    // known is kept for the next try, and so is what arrived before a try that got no answer;
    // anything else (no validator, an answer other than the object) starts the next try from
    // the first byte. On the run's thread.
    void Ended(bool transferred, const TransferReply& reply);

    // The next try starts from the first byte (what arrived is not the file).
    void StartOver();

    // A try made ahead failed in a way that the tries beside it may have caused (no answer, a
    // full disk): its end is taken note of, and the next try starts from the first byte as if
    // none had been made.
    void StartAgainAlone();

    bool Begin(std::int64_t from, const TransferReply& reply) override;
    bool Take(const char* data, std::size_t length) override;

    // The object's bytes that arrived, those of earlier tries included.
    std::int64_t Received() const { return m_received; }
    // Whether the bytes that arrived have the entry's checksum and may be written as the file.
    bool Verified() const;
    // Whether a pending file could not be made or written (a full disk, a folder blocked).
    bool WriteFailed() const { return m_bWriteFailed; }
    // The file layer's error code of the write that failed.
    DWORD WriteError() const { return m_dwWriteError; }
    // Keeps the verified file among the staged files, to be switched into place with the rest
    // of the set; false when it cannot be closed.
    bool Stage();

private:
    StagedFile Record(char kind) const;
    // What a beginning body changes in the record: a first part kept, or nothing kept.
    void NoteBeginning(const std::optional<StagedFile>& part);
    void ApplyToRecord(const std::optional<StagedFile>& part);

    const ManifestEntry& m_entry;
    DownloadCheck m_check;
    StagedFiles& m_staged;
    PendingFile m_file;
    ChecksumBuilder m_checksum;
    std::int64_t m_received = 0;
    std::string m_strValidator; // of the object whose bytes arrived; empty: none kept
    bool m_bWriteFailed = false;
    DWORD m_dwWriteError = 0;
    bool m_bAhead = false;
    // The change a try ahead left for the run's thread.
    std::optional<std::optional<StagedFile>> m_recordChange;
};
