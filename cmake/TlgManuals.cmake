# Manual pages, written in scdoc (docs/man/NAME.SECTION.scd), and the --help texts of the
# tools, taken from the same sources.

# tlg_help_text(TARGET PAGE): generates help_text.h (kUsageText, kHelpText) for TARGET from
# the manual page PAGE ("tlg-locator.8"). Needs only CMake, so the tools build without scdoc.
function(tlg_help_text target page)
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.scd)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_help)
  add_custom_command(
    OUTPUT ${folder}/help_text.h
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${folder}/help_text.h
            -P ${PROJECT_SOURCE_DIR}/cmake/ManualHelpText.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/ManualHelpText.cmake
    COMMENT "Help text of ${target} from ${page}.scd"
    VERBATIM)
  target_sources(${target} PRIVATE ${folder}/help_text.h)
  target_include_directories(${target} PRIVATE ${folder})
endfunction()

# tlg_manual_page(PAGE COMPONENT): builds PAGE.gz ("tlg-locator.8.gz") with scdoc and installs
# it into the manual's section folder with the install component COMPONENT. The pages are
# compressed the way Debian wants them (gzip -9, no name or time inside). An optional third
# argument names the scdoc source to build instead of docs/man/PAGE.scd.
function(tlg_manual_page page component)
  find_program(TLG_SCDOC scdoc REQUIRED)
  find_program(TLG_GZIP gzip REQUIRED)
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.scd)
  if(ARGC GREATER 2)
    set(source ${ARGV2})
  endif()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
  string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section ${page})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND sh -c "\"$0\" < \"$1\" | \"$2\" -9n > \"$3\""
            ${TLG_SCDOC} ${source} ${TLG_GZIP} ${output}
    DEPENDS ${source}
    COMMENT "Manual page ${page}"
    VERBATIM)
  add_custom_target(manual_${page} ALL DEPENDS ${output})
  install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
          COMPONENT ${component})
endfunction()
