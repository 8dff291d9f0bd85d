// The proxy values of the configuration file, handed to an HTTP transfer.
#pragma once

#include "settings/settings.h"
#include "update/transfer.h"

// Copies the five proxy values into the request, but only when bUseProxy is set and an
// address is given; otherwise the request keeps its defaults (the system's own settings).
void CopyProxySettings(const Settings& settings, TransferRequest& request);
