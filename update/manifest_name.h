// Which manifest names the update run may turn into files.
#pragma once

// True when name is a plain relative path that stays inside the installation folder: one or
// more segments separated by "\" or "/", each a usable Windows file name. Refused: a null or
// empty name; a name that starts with a separator (absolute or rooted); any ":" (drive
// letters, alternate streams); an empty segment (doubled or trailing separator); a segment
// that ends with "." or a blank, which covers "." and ".." and the forms Windows shortens to
// them ("...", ".. "); control bytes below 32 and DEL (127); the bytes Windows never allows
// in a name, * ? " < > |; and the five bytes Windows-1250 has no character for (0x81, 0x83,
// 0x88, 0x90, 0x98), which would become C1 control characters in a Linux name. The other bytes
// from 128 up are Windows-1250 characters and allowed.
bool IsSafeManifestName(const char* name);
