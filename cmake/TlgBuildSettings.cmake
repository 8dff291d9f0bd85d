# Values the vendor fixes at build time. Tests override them on the command line of their
# own build where they need loopback hosts.
set(TLG_VENDOR_WEB_HOST "updates.tovonet.example" CACHE STRING
    "The vendor's web host: the locator's address and the fallback download host")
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

# What a signed release must name to be taken: the product and the channel the updater follows,
# and how far its serial may run ahead of the last one taken (a mistyped serial would otherwise
# stop every updater that took it from ever taking another release).
set(TLG_PRODUCT "TovoLiteGuard" CACHE STRING "The product a signed release must name")
set(TLG_CHANNEL "stable" CACHE STRING "The release channel a signed release must name")
set(TLG_MAX_SERIAL_STEP "1000000000" CACHE STRING
    "How far a signed release's serial may lie ahead of the last one taken")
foreach(tlg_release_name IN ITEMS TLG_PRODUCT TLG_CHANNEL)
  if(NOT "${${tlg_release_name}}" MATCHES "^[A-Za-z0-9._-]+$")
    message(FATAL_ERROR "${tlg_release_name}: \"${${tlg_release_name}}\" is not letters, digits, '.', '_' and '-'")
  endif()
endforeach()
if(NOT TLG_MAX_SERIAL_STEP MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "TLG_MAX_SERIAL_STEP: \"${TLG_MAX_SERIAL_STEP}\" is not a positive number")
endif()
