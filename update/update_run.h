// The update run: the body of the one worker thread. It locates the download server, makes
// sure the run-time libraries are installed, fetches the manifest tlgrep.ini and brings every
// file it lists in step, publishing what it does in g_UpdateProgress, and sets bFinished as
// the very last thing.
#pragma once

// The worker body; the thread's start parameter is not used and the result means nothing.
// File names are relative to the current directory, the installation folder.
unsigned int RunUpdate(void* unused);
