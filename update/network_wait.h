// The wait of a run at the system's start-up for the network: a login often comes before the
// Wi-Fi is up, and a first request then would end in an error.
#pragma once

#include <functional>

// Waits until the machine has a route out (InternetGetConnectedState), the run is stopped
// (`stopped` says so) or the bound has passed: TLG_NETWORK_WAIT_MS milliseconds from the
// environment, else a minute. True when the network is there.
bool WaitForNetwork(const std::function<bool()>& stopped);
