/*
 * Carries one entry's body into a pending file and keeps the staged files' record in step with it.
 * For each try NextRange says what to ask for, Begin goes on with the pending file or starts a new
 * one, Take writes and checks each piece, and Ended decides what the next try may build on.
 * TakeUpKept feeds bytes kept earlier through the same checks, and Stage records a verified file.
 * While a body arrives, m_received, both checks and the pending file must stand for the same
 * bytes.
 */
#include "update/file_download.h"

#include "files/file_access.h"

#include "win32/crt.h"

#include <memory>
#include <new>

FileDownload::FileDownload(const ManifestEntry& entry, DownloadCheck check, StagedFiles& staged)
    : m_entry(entry), m_check(std::move(check)), m_staged(staged) {}

FileDownload::~FileDownload() {
    // A change left by a try ahead goes in first, since the lookup below decides by the record
    // whether the pending file stays.
    if (m_recordChange) ApplyToRecord(*m_recordChange);
    const StagedFile* kept = m_staged.Find(m_entry.strName);
    if (kept && kept->strTemp == m_file.TempName()) m_file.Keep();
}

bool FileDownload::TakeUpKept() {
    const StagedFile* kept = m_staged.Find(m_entry.strName);
    if (!kept) return false;
    const StagedFile file = *kept;
    const std::int64_t length = FileLength(file.strTemp.c_str());
    const std::unique_ptr<char[]> piece(new (std::nothrow) char[kLocalReadPiece]);
    // Its bytes are read again as if they arrived now, so the checks see every byte.
    const bool usable =
        piece && file.iSize == m_entry.iSize && file.iChecksum == m_entry.iChecksum && length > 0 &&
        length <= NextRange().iLimit && m_file.Resume(file.strTarget, file.strTemp) &&
        ReadFileInPieces(file.strTemp.c_str(), length, piece.get(), kLocalReadPiece,
                         [&](const char* data, std::size_t size) {
                             m_checksum.Add(data, size);
                             m_check.Add(data, size);
                         });
    // A read that broke off may have fed the checks some bytes already, and StartOver does not
    // reset them.
    if (!usable) {
        StartOver();
        m_checksum = ChecksumBuilder();
        m_check.Restart();
        return false;
    }
    m_received = length;
    // 'V' marks a whole file, 'P' a first part. A whole file that fails the checks now is dropped
    // and fetched from the first byte.
    if (file.cKind == 'V') {
        if (Verified()) return Stage();
        StartOver();
        return false;
    }
    // With the validator set, NextRange asks from m_received on instead of from 0.
    m_strValidator = file.strValidator;
    return false;
}

BodyRange FileDownload::NextRange() const {
    BodyRange range;
    // Without a validator nothing shows that the server still has the same object, so earlier
    // bytes are not built on. The limit for an entry of 1000 bytes is 1000 + 8192 = 9192.
    range.iFrom = m_strValidator.empty() ? 0 : m_received;
    range.strValidator = m_strValidator;
    range.iLimit = static_cast<std::int64_t>(m_entry.iSize) + kDisplayMargin;
    return range;
}

void FileDownload::Ended(bool transferred, const TransferReply& reply) {
    // The waiting change must go in before StartOver can run: the other way round, the record
    // would get back a part whose file was just dropped.
    if (m_recordChange) ApplyToRecord(*m_recordChange);
    m_recordChange.reset();
    m_bAhead = false;
    // No answer at all leaves what arrived before as it was.
    if (transferred || reply.iStatus == 0) return;
    if (reply.bObject && !reply.strValidator.empty() && m_received > 0)
        m_strValidator = reply.strValidator;
    else
        StartOver();
}

void FileDownload::StartAgainAlone() {
    // The empty reply stands for no answer, so this only settles the record and ends the try
    // ahead; StartOver below drops the bytes.
    Ended(false, TransferReply{});
    m_bWriteFailed = false;
    m_dwWriteError = 0;
    StartOver();
}

// The checks are left as they are: with m_received at 0 the next Begin cannot go on from earlier
// bytes and resets them.
void FileDownload::StartOver() {
    m_strValidator.clear();
    m_received = 0;
    m_file.Drop();
    m_staged.Remove(m_entry.strName);
}

bool FileDownload::Begin(std::int64_t from, const TransferReply& reply) {
    // Goes on only at the exact byte reached: with 300 bytes here, a body from 300 is appended,
    // one from 0 starts a new file, and one from 500 is refused below.
    if (from > 0 && from == m_received && !m_file.TempName().empty()) return true;
    // The whole object comes: what arrived before counts no more.
    m_strValidator.clear();
    m_received = 0;
    m_checksum = ChecksumBuilder();
    m_check.Restart();
    if (from != 0 || !m_file.Start(m_entry.strName, _S_IREAD | _S_IWRITE)) {
        // A body from a wrong position is refused too, but does not count as a write failure.
        m_bWriteFailed = from == 0;
        m_dwWriteError = GetLastError();
        NoteBeginning(std::nullopt);
        return false;
    }
    // The part is recorded before its first byte arrives. For a smaller file, or without a
    // validator, an older record of the entry is removed instead.
    if (m_entry.iSize >= kKeptPartSize && !reply.strValidator.empty()) {
        StagedFile part = Record('P');
        part.strValidator = reply.strValidator;
        NoteBeginning(part);
    } else {
        NoteBeginning(std::nullopt);
    }
    return true;
}

void FileDownload::NoteBeginning(const std::optional<StagedFile>& part) {
    // The outer optional says that a change is waiting, the inner one what it is: an empty inner
    // one removes the record.
    if (m_bAhead)
        m_recordChange = part;
    else
        ApplyToRecord(part);
}

void FileDownload::ApplyToRecord(const std::optional<StagedFile>& part) {
    if (part)
        m_staged.Put(*part);
    else
        m_staged.Remove(m_entry.strName);
}

bool FileDownload::Take(const char* data, std::size_t length) {
    if (!m_file.Write(data, length)) {
        m_bWriteFailed = true;
        // Read before Drop, whose own file calls could replace the code. The failed piece is
        // neither counted nor checked.
        m_dwWriteError = GetLastError();
        // A try ahead gives the room back at once, for the tries beside it and the run's own.
        if (m_bAhead) m_file.Drop();
        return false;
    }
    m_checksum.Add(data, length);
    m_check.Add(data, length);
    m_received += static_cast<std::int64_t>(length);
    return true;
}

bool FileDownload::Verified() const {
    return m_checksum.Result() == m_entry.iChecksum && m_check.Passed();
}

bool FileDownload::Stage() {
    StagedFile verified = Record('V');
    // An empty name means that the file could not be closed; its record then goes, so that no
    // later run takes it for verified.
    verified.strTemp = m_file.Keep();
    if (verified.strTemp.empty()) {
        m_staged.Remove(m_entry.strName);
        return false;
    }
    m_staged.Put(verified);
    return true;
}

// The validator is left empty here; Begin fills it in for a first part.
StagedFile FileDownload::Record(char kind) const {
    StagedFile file;
    file.cKind = kind;
    file.strTemp = m_file.TempName();
    file.iSize = m_entry.iSize;
    file.iChecksum = m_entry.iChecksum;
    file.strTarget = m_entry.strName;
    return file;
}
