/*
 * Looks up, for one manifest entry, a patch or a compressed copy in a delta index fetched at most
 * once. Ask starts the request on a thread of its own; the first Offer for a large enough entry
 * takes the answer through Load. Load sets m_bLoaded whatever came, so a failed index is not asked
 * for again, and an empty m_index then means that nothing is offered.
 */
#include "update/delta_source.h"

#include "files/file_access.h"
#include "update/sha256_stream.h"
#include "win32/crt.h"

#include <memory>
#include <new>

namespace {

// The SHA-256 of the file name as it is now; empty when it cannot be read whole.
std::optional<Sha256Digest> LocalFileDigest(const std::string& name) {
    // The descriptor serves only to learn the length; ReadFileInPieces takes the file by its name.
    const int fd = _open(name.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) return std::nullopt;
    const long length = _filelength(fd);
    _close(fd);
    if (length < 0) return std::nullopt;
    const std::unique_ptr<char[]> piece(new (std::nothrow) char[kLocalReadPiece]);
    if (!piece) return std::nullopt;
    Sha256Stream digest;
    if (!ReadFileInPieces(name.c_str(), length, piece.get(), kLocalReadPiece,
                          [&](const char* data, std::size_t size) { digest.Add(data, size); }))
        return std::nullopt;
    return digest.Digest();
}

} // namespace

void DeltaSource::Ask(const TransferRequest& request) {
    if (Asked()) return;
    // A buffer of n bytes takes a body of n - 1 at most, so the byte added lets an index of
    // exactly 16777216 bytes in.
    m_early = std::make_unique<EarlyRequest>(request, AppendUrlPart(m_serverPath, kDeltaIndexName),
                                             static_cast<int>(kMaxDeltaIndexBytes + 1));
}

bool DeltaSource::WaitForRequest() {
    // True says that a request was there, not that the server answered it; the answer stays in
    // m_early for Load.
    if (!m_early) return false;
    m_early->Wait();
    return true;
}

void DeltaSource::Leave() {
    // Destroying the request waits for its worker to end, so this can block. An index loaded
    // earlier stays in m_index and is still offered.
    m_early.reset();
    m_bLoaded = true;
}

void DeltaSource::Load(TransferRequest& request) {
    // Does nothing when the request is already out; either way m_early is set for Receive.
    Ask(request);
    m_bLoaded = true;
    std::string_view text;
    TransferReply reply;
    if (m_early->Receive(request, false, text, reply) && reply.iStatus == kHttpOk &&
        (!m_expectedDigest || Sha256(text.data(), text.size()) == m_expectedDigest))
        m_index = ParseDeltaIndex(text);
    // The index keeps its own copy of what it needs: the request's buffer goes.
    m_early.reset();
}

std::optional<DeltaOffer> DeltaSource::Offer(TransferRequest& request, const ManifestEntry& entry) {
    // An entry of 1048575 bytes ends here, before Load, and so causes no request; one of 1048576
    // goes on.
    if (entry.iSize < kLeastDeltaEntry) return std::nullopt;
    if (!m_bLoaded) Load(request);
    if (!m_index) return std::nullopt;
    const auto found = m_index->files.find(entry.strName);
    // An index that disagrees with the manifest on the size describes another file.
    if (found == m_index->files.end() || found->second.uSize != static_cast<unsigned>(entry.iSize))
        return std::nullopt;
    const DeltaFile& file = found->second;
    // The local file is read and hashed only when there are patches to choose from. If it is
    // missing or matches no base, the copy is next.
    if (!file.patches.empty())
        if (const auto local = LocalFileDigest(entry.strName)) {
            const auto patch = file.patches.find(*local);
            // pFile points into m_index, so an offer must not outlive this object.
            if (patch != file.patches.end()) return DeltaOffer{&file, patch->second, true};
        }
    if (file.copy) return DeltaOffer{&file, *file.copy, false};
    return std::nullopt;
}

std::string DeltaSource::ObjectPath(const DeltaObject& object) const {
    return AppendUrlPart(m_serverPath, DeltaObjectPath(object.digest));
}
