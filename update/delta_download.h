// One manifest entry fetched as an object of the delta index: the object's body (a zstd patch
// against the local file, or a compressed copy) is decoded as it arrives, and the result
// streams into a pending file beside the entry's file, its size, checksum, SHA-256 and, in a
// signed release, signed digest worked out as it passes. Nothing of either is held whole.
#pragma once

#include "files/pending_file.h"
#include "update/checksum.h"
#include "update/delta_index.h"
#include "update/manifest.h"
#include "update/release_trust.h"
#include "update/sha256_stream.h"
#include "update/staged_files.h"
#include "update/transfer.h"
#include "win32/compression.h"

#include <cstdint>
#include <string>

class DeltaDownload : public BodySink {
public:
    // A patch when fromLocalFile is set: it decodes against the entry's file as it is now.
    DeltaDownload(const ManifestEntry& entry, const DeltaFile& delta, DownloadCheck check,
                  bool fromLocalFile);
    ~DeltaDownload() override;
    DeltaDownload(const DeltaDownload&) = delete;
    DeltaDownload& operator=(const DeltaDownload&) = delete;

    // The object is asked for whole, once: a body past its size cannot be it.
    BodyRange Range(const DeltaObject& object) const;

    bool Begin(std::int64_t from, const TransferReply& reply) override;
    bool Take(const char* data, std::size_t length) override;

    // Whether the object ended and its result is the entry's file: the manifest's size and
    // checksum, the index's SHA-256, and the release's signed digest where there is one.
    bool Verified();
    // Whether the pending file could not be made or written.
    bool WriteFailed() const { return m_bWriteFailed; }
    // The file layer's error code of the write that failed.
    DWORD WriteError() const { return m_dwWriteError; }
    // Keeps the verified file among staged, to be switched into place with the rest of the
    // set; false when it cannot be closed.
    bool Stage(StagedFiles& staged);

private:
    static BOOL TakeResult(LPVOID context, LPCVOID data, DWORD size);
    void CloseStream();

    const ManifestEntry& m_entry;
    const DeltaFile& m_delta;
    DownloadCheck m_check;
    bool m_bFromLocalFile;
    DECOMPRESS_STREAM_HANDLE m_stream = nullptr;
    PendingFile m_file;
    ChecksumBuilder m_checksum;
    Sha256Stream m_digest;
    std::int64_t m_written = 0;
    bool m_bWriteFailed = false;
    DWORD m_dwWriteError = 0;
};
