// Whether the updater may write where it stands.
#pragma once

// 1 when a scratch file "a$$$$.$$$" could be written in the folder (an empty text: the current
// directory) and was deleted again, else 0.
int CanWriteHere(const char* folder);
