# Read by cpack before it builds a package (CPACK_PROJECT_CONFIG_FILE): the updater's package
# is built only from an updater that pins the vendor's release keys, or as an unsigned test
# package that says so in its description. cpack -D CPACK_TLG_RELEASE_KEYS=... or
# -D CPACK_TLG_UNSIGNED_PACKAGE=ON overrides what the build tree recorded.
cmake_policy(SET CMP0057 NEW) # IN_LIST
if(NOT "updater" IN_LIST CPACK_COMPONENTS_ALL)
  return()
endif()
if(CPACK_TLG_RELEASE_KEYS STREQUAL "" AND NOT CPACK_TLG_UNSIGNED_PACKAGE)
  message(FATAL_ERROR
    "The updater's package would verify nothing: the updater pins no release key. "
    "Configure the build tree with the vendor's public release keys, "
    "-DTLG_RELEASE_KEYS=PUBLIC_KEY[;PUBLIC_KEY...] "
    "(tlg-manifest --public-key KEY.pem prints one; see docs/signed-releases.md), "
    "or ask for an unsigned test package with -DTLG_UNSIGNED_PACKAGE=ON "
    "(scripts/package --unsigned).")
endif()
if(CPACK_TLG_RELEASE_KEYS STREQUAL "")
  set(CPACK_DEBIAN_UPDATER_DESCRIPTION "${CPACK_TLG_UNSIGNED_DESCRIPTION}")
else()
  set(CPACK_DEBIAN_UPDATER_DESCRIPTION "${CPACK_TLG_SIGNED_DESCRIPTION}")
endif()
