/*
 * Hands over all five values together or none at all, so no user name or port arrives without its
 * address.
 */
#include "update/proxy_copy.h"

void CopyProxySettings(const Settings& settings, TransferRequest& request) {
    if (!settings.bUseProxy || settings.ProxyAdres.empty()) return;
    request.bUseProxy = settings.bUseProxy;
    request.strProxyAddress = settings.ProxyAdres;
    request.strProxyUser = settings.ProxyUser;
    request.strProxyPassword = settings.ProxyPass;
    request.iProxyPort = settings.ProxyPort;
}
