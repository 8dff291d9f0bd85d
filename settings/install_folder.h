// Where the scanner is installed, text values in the registry, and two small path helpers.
// Paths are Windows paths with "\" separators.
#pragma once

#include "win32/registry.h"

#include <string>

// The product's registry key, under HKEY_LOCAL_MACHINE (the installation folder) and
// HKEY_CURRENT_USER (what the updater keeps for the user).
constexpr const char* kProductKey = "Software\\TovoNet\\TovoLiteGuard";

// The scanner's installation folder: the registry's "RootPath" under HKEY_LOCAL_MACHINE
// "Software\TovoNet\TovoLiteGuard" when it holds more than 2 characters, exactly as stored
// (with or without a closing "\"); else "<system drive>\Program Files\TovoLiteGuard\".
// Always returns 1.
int GetInstallFolder(std::string& folder);

// 1 with the text of a REG_SZ value (up to its first zero byte); 0 with an empty text when
// the key or value is missing, has another type or holds more than 20,000 bytes.
int ReadRegistryString(HKEY root, const char* keyPath, const char* valueName, std::string& text);

// Stores the text's bytes, without a terminating zero, as a REG_SZ value, creating the key
// and every missing key above it; 1 when the value was stored.
int WriteRegistryString(HKEY root, const char* keyPath, const char* valueName, const char* text);

// 1 when a file or folder of that name exists.
int PathExists(const char* path);

// Appends "\" unless the folder already ends with one (an empty folder gets one too), then
// the name. Always returns 1.
int JoinPath(std::string& folder, const char* name);
