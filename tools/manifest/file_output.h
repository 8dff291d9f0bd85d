// How tlg-manifest writes its files.
#pragma once

#include <string>
#include <string_view>

// Writes every byte of text to fd; false on an error (errno tells which).
bool WriteAll(int fd, std::string_view text);

// Writes text to a new file beside path, makes it durable and gives it path's name: readers
// (the download server) see the old file or the new one, never a part. The new file is named
// path, ".", and six letters or digits until it is renamed.
bool ReplaceFile(const std::string& path, std::string_view text, std::string& error);

// True when name is what ReplaceFile names the new file of target while it is written, the
// file an interrupted run leaves behind (both names within one folder).
bool IsTemporaryOf(std::string_view name, std::string_view target);

// Writes text to path, which must not exist yet, as a durable file only its owner can read.
bool CreatePrivateFile(const std::string& path, std::string_view text, std::string& error);
