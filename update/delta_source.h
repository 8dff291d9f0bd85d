// The delta index of the release a run fetches, asked for once, as soon as the run knows it
// has an entry of at least kLeastDeltaEntry bytes to fetch (its look-ahead meets the entry,
// while earlier files still arrive), and what it offers for an entry: a patch from the local
// file's exact content, else the compressed copy. A release without an index
// (any answer but the index, or in a signed release an index the signature does not name)
// offers nothing, and its entries are fetched as plain files.
#pragma once

#include "update/delta_index.h"
#include "update/early_request.h"
#include "update/manifest.h"
#include "update/transfer.h"

#include <memory>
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

    // Starts the index's request as request goes, on a connection of its own, unless it was
    // asked for already; Offer takes its answer.
    void Ask(const TransferRequest& request);

    // Whether the index has been asked for (or left) in this run.
    bool Asked() const { return m_early || m_bLoaded; }

    // When the index's request has been started and not yet taken, waits for its end; whether
    // it was under way (a try that got no answer meanwhile may have been turned away for it).
    bool WaitForRequest();

    // Leaves the index: a request under way is halted, and none goes out from here on.
    void Leave();

    // What the index offers for entry. On the first call takes the index's answer, asking for
    // it through request (alone, when the early request got no answer) if need be.
    std::optional<DeltaOffer> Offer(TransferRequest& request, const ManifestEntry& entry);

    // The object path of an offered object on the download server.
    std::string ObjectPath(const DeltaObject& object) const;

private:
    void Load(TransferRequest& request);

    std::string m_serverPath;
    std::optional<Sha256Digest> m_expectedDigest;
    std::unique_ptr<EarlyRequest> m_early; // started and not yet taken
    bool m_bLoaded = false;
    std::optional<DeltaIndex> m_index;
};
