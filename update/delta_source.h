// The delta index of the release a run fetches, asked for once, when the run first has an
// entry of at least kLeastDeltaEntry bytes to fetch, and what it offers for an entry: a patch
// from the local file's exact content, else the compressed copy. A release without an index
// (any answer but the index, or in a signed release an index the signature does not name)
// offers nothing, and its entries are fetched as plain files.
#pragma once

#include "update/delta_index.h"
#include "update/manifest.h"
#include "update/transfer.h"

#include <optional>
#include <string>

// Smaller files are always fetched plain: what a patch or copy could save of them is worth
// less than the request for the index, and a run that fetches only such files asks for
// exactly what it always did.
constexpr int kLeastDeltaEntry = 1 << 20;

struct DeltaOffer {
    const DeltaFile* pFile = nullptr;
    DeltaObject object;
    bool bPatch = false; // against the local file; else a compressed copy
};

class DeltaSource {
public:
    // With expectedDigest (a signed release), only an index of that SHA-256 is used.
    DeltaSource(std::string serverPath, std::optional<Sha256Digest> expectedDigest)
        : m_serverPath(std::move(serverPath)), m_expectedDigest(expectedDigest) {}

    // What the index offers for entry; fetches the index through request on the first call.
    std::optional<DeltaOffer> Offer(TransferRequest& request, const ManifestEntry& entry);

    // The object path of an offered object on the download server.
    std::string ObjectPath(const DeltaObject& object) const;

private:
    void Load(TransferRequest& request);

    std::string m_serverPath;
    std::optional<Sha256Digest> m_expectedDigest;
    bool m_bLoaded = false;
    std::optional<DeltaIndex> m_index;
};
