# Values the vendor fixes at build time. Tests override them on the command line of their
# own build where they need loopback hosts.
set(TLG_VENDOR_WEB_HOST "updates.tovonet.example" CACHE STRING
    "The vendor's web host: the locator's address and the fallback download host")
set(TLG_RUNTIME_HOST "runtime.tovonet.example" CACHE STRING
    "The host that serves the run-time library installer")
set(TLG_RUNTIME_SHA256 "" CACHE STRING
    "SHA-256 digests (lower-case hex, ';'-separated) of the run-time installers the updater may start; empty: none")
