// The first run's question: whether updates go through a proxy server.
#pragma once

// Asks (in Polish, whatever the language) whether a proxy is to be used; on Yes, runs the
// proxy dialog. Then writes "TovoLiteGuard.cfg" in the current directory with the proxy
// entered (when an address was given) or with the values it already held, so the question
// does not come back. 0 when the proxy dialog was cancelled (nothing written), else 1.
int AskProxyOnFirstRun();
