// One manifest entry's body on its way into place: streamed by the transfer into a pending file
// beside its target (files/pending_file.h), its checksum and, in a signed release, its SHA-256
// worked out as the bytes pass, so that no body is ever held whole in memory. The bytes that
// arrived stay across the tries of a run: a try after a cut transfer goes on from where the
// last one stopped, as long as the server still has the same object (its validator).
#pragma once

#include "files/pending_file.h"
#include "update/checksum.h"
#include "update/manifest.h"
#include "update/release_trust.h"
#include "update/transfer.h"

#include <cstdint>
#include <string>

class FileDownload : public BodySink {
public:
    FileDownload(const ManifestEntry& entry, DownloadCheck check);

    // The part of the object a try asks for: what is still missing, or the whole object.
    BodyRange NextRange() const;

    // Takes note of how a try's transfer ended: what arrived of an object whose validator is
    // known is kept for the next try, and so is what arrived before a try that got no answer;
    // anything else (no validator, an answer other than the object) starts the next try from
    // the first byte.
    void Ended(bool transferred, const TransferReply& reply);

    // The next try starts from the first byte (what arrived is not the file).
    void StartOver();

    bool Begin(std::int64_t from) override;
    bool Take(const char* data, std::size_t length) override;

    // The object's bytes that arrived, those of earlier tries included.
    std::int64_t Received() const { return m_received; }
    // Whether the bytes that arrived have the entry's checksum and may be written as the file.
    bool Verified() const;
    // Whether a pending file could not be made or written (a full disk, a folder blocked).
    bool WriteFailed() const { return m_bWriteFailed; }
    // Gives the verified file the entry's name; false when that fails.
    bool Install();

private:
    const ManifestEntry& m_entry;
    DownloadCheck m_check;
    PendingFile m_file;
    ChecksumBuilder m_checksum;
    std::int64_t m_received = 0;
    std::string m_strValidator; // of the object whose bytes arrived; empty: none kept
    bool m_bWriteFailed = false;
};
