// The temporary files of whole-file writes: "tlg", sixteen random upper-case hexadecimal
// digits and ".TMP". Nobody can guess the next name, and no number of files or folders named
// like them can use the names up.
#pragma once

#include <string>

// Creates a new temporary file in folder ("" for the current directory) with the _open
// permission given, never through a name that exists already. The open descriptor, writing
// only, with the file's name in name; -1 when no file could be made.
int CreateTempFile(const std::string& folder, int permission, std::string& name);

// Whether name (without a folder) is one that CreateTempFile makes.
bool IsTempFileName(const char* name);
