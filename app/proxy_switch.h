// "/proxy": the proxy settings changed after the first run.
#pragma once

// Shows the proxy dialog (in a window or on the terminal) with the values of
// "TovoLiteGuard.cfg" in the current directory; what the user confirms is saved there, an
// empty address meaning no proxy; Cancel keeps the values as they were. False when the file
// could not be written.
bool EditProxySettings();
