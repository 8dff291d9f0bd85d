// Whether the local copy of one manifest entry is current.
#pragma once

#include "update/manifest.h"

// 1 when the file named entry.strName (relative to the current directory) exists, can be
// read, is exactly entry.iSize bytes long and has the checksum entry.iChecksum; else 0.
int IsEntryCurrent(const ManifestEntry& entry);
