// The layer's own, in the manner of the Compression API: one zstd frame decoded as a stream,
// its bytes given in pieces as they arrive and its result handed out in pieces, so neither is
// ever held whole. A frame is either a compressed copy of a file or a patch made against the
// bytes of a base file (zstd's patch mode, --patch-from, with a long window). libzstd opens at
// the first call, not at the start of the process.
#pragma once

#include "win32/base.h"

constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_CANCELLED = 1223;

struct DecompressStreamObject;
using DECOMPRESS_STREAM_HANDLE = DecompressStreamObject*;

// Takes one piece of the result; FALSE stops the stream (ERROR_CANCELLED).
using DECOMPRESS_OUTPUT_ROUTINE = BOOL (*)(LPVOID context, LPCVOID data, DWORD size);

// Opens a decoder of one frame whose result has at most maxOutput bytes. With a base file name
// the frame is a patch against that file's bytes: the file is mapped read-only until the stream
// closes, and the window the frame may ask for is bounded by the base and the result. A null
// base: the frame is a compressed copy. FALSE with the file's error, or ERROR_MOD_NOT_FOUND when
// libzstd cannot be opened.
BOOL CreateDecompressStreamA(LPCSTR base, DWORD maxOutput, DECOMPRESS_STREAM_HANDLE* stream);
// Decodes size bytes of the frame and hands out the result they complete. FALSE with
// ERROR_INVALID_DATA for bytes that are not the frame (a patch applied to other bytes than its
// base's is one, when the frame carries its checksum), a result longer than maxOutput or bytes
// after the frame's end; with
// ERROR_CANCELLED when output refused a piece. A stream that failed stays failed.
BOOL DecompressStreamWrite(DECOMPRESS_STREAM_HANDLE stream, LPCVOID data, DWORD size,
                           DECOMPRESS_OUTPUT_ROUTINE output, LPVOID context);
// TRUE when the frame ended and all of its result was handed out; FALSE with
// ERROR_INVALID_DATA for a frame cut short (or a stream that failed before).
BOOL FinishDecompressStream(DECOMPRESS_STREAM_HANDLE stream);
// Frees the decoder and unmaps the base; a null handle is ignored.
BOOL CloseDecompressStream(DECOMPRESS_STREAM_HANDLE stream);
