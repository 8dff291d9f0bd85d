# Values the vendor fixes at build time. Tests override them on the command line of their
# own build where they need loopback hosts.
set(TLG_VENDOR_WEB_HOST "updates.tovonet.example" CACHE STRING
    "The vendor's web host: the locator's address and the fallback download host")
set(TLG_VENDOR_WEB_SCHEME "http" CACHE STRING
    "How the fallback download location on the web host is reached: http or https")
if(NOT TLG_VENDOR_WEB_SCHEME MATCHES "^https?$")
  message(FATAL_ERROR "TLG_VENDOR_WEB_SCHEME: \"${TLG_VENDOR_WEB_SCHEME}\" is neither http nor https")
endif()
set(TLG_RUNTIME_HOST "runtime.tovonet.example" CACHE STRING
    "The host that serves the run-time library installer")
set(TLG_RUNTIME_SHA256 "" CACHE STRING
    "SHA-256 digests (lower-case hex, ';'-separated) of the run-time installers the updater may start; empty: none")

set(TLG_RELEASE_KEYS "" CACHE STRING
    "Ed25519 public keys (64 lower-case hex digits each, ';'-separated) whose signature a release must carry; empty: releases are not signed")
foreach(tlg_release_key IN LISTS TLG_RELEASE_KEYS)
  string(LENGTH "${tlg_release_key}" tlg_release_key_length)
  if(NOT tlg_release_key MATCHES "^[0-9a-f]+$" OR NOT tlg_release_key_length EQUAL 64)
    message(FATAL_ERROR "TLG_RELEASE_KEYS: \"${tlg_release_key}\" is not 64 lower-case hex digits")
  endif()
endforeach()
