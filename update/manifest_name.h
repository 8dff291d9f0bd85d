// Which manifest names the update run may turn into files.
#pragma once

// True when name is a plain relative path that stays inside the installation folder: one or
// more segments separated by "\" or "/", each a usable Windows file name. Refused: a null or
// empty name; a name that starts with a separator (absolute or rooted); any ":" (drive
// letters, alternate streams); an empty segment (doubled or trailing separator); a segment
// that ends with "." or a blank, which covers "." and ".." and the forms Windows shortens to
// them ("...", ".. "); control bytes below 32; and the bytes Windows never allows in a name,
// * ? " < > |. Bytes from 128 up are Windows-1250 letters and allowed.
bool IsSafeManifestName(const char* name);
