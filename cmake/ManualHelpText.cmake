# cmake -DSOURCE=page.scd -DOUTPUT=help.h -P ManualHelpText.cmake
#
# Writes the help text of a program from its manual page's scdoc source, so that --help and
# the manual never disagree: the NAME line's summary, the SYNOPSIS as the usage lines, and the
# OPTIONS with scdoc's markup taken off. The header defines kUsageText (the usage lines, for
# error messages) and kHelpText (everything, for --help).

# scdoc's markup: *bold* everywhere; _underline_ only where an underscore starts or ends a word
# (SO_REUSEPORT keeps its underscore); a backslash makes the next character plain.
function(plain_text line out)
  string(REPLACE "\\\\" "@BACKSLASH@" line "${line}")
  string(REPLACE "\\*" "@STAR@" line "${line}")
  string(REPLACE "\\_" "@UNDERSCORE@" line "${line}")
  string(REPLACE "*" "" line "${line}")
  string(REGEX REPLACE "(^|[^A-Za-z0-9])_" "\\1" line "${line}")
  string(REGEX REPLACE "_([^A-Za-z0-9]|$)" "\\1" line "${line}")
  string(REPLACE "@BACKSLASH@" "\\" line "${line}")
  string(REPLACE "@STAR@" "*" line "${line}")
  string(REPLACE "@UNDERSCORE@" "_" line "${line}")
  string(REPLACE "@SEMICOLON@" ";" line "${line}")
  string(REPLACE "@OPEN@" "[" line "${line}")
  string(REPLACE "@CLOSE@" "]" line "${line}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# One list item per line: the list's own separators and brackets are kept out of the items
# and put back in plain_text.
file(READ "${SOURCE}" source)
string(REPLACE ";" "@SEMICOLON@" source "${source}")
string(REPLACE "[" "@OPEN@" source "${source}")
string(REPLACE "]" "@CLOSE@" source "${source}")
string(REPLACE "\n" ";" lines "${source}")
set(section "")
set(summary "")
set(usage "")
set(options "")
foreach(line IN LISTS lines)
  if(line MATCHES "^# (.*)$")
    set(section "${CMAKE_MATCH_1}")
    continue()
  endif()
  if(line STREQUAL "")
    continue()
  endif()
  plain_text("${line}" text)
  if(section STREQUAL "NAME" AND text MATCHES " - (.*)$")
    set(summary "${CMAKE_MATCH_1}")
  elseif(section STREQUAL "SYNOPSIS")
    string(APPEND usage "usage: ${text}\n")
  elseif(section STREQUAL "OPTIONS")
    if(text MATCHES "^\t(.*)$")
      string(APPEND options "      ${CMAKE_MATCH_1}\n")
    else()
      string(APPEND options "  ${text}\n")
    endif()
  endif()
endforeach()

if(usage STREQUAL "" OR options STREQUAL "")
  message(FATAL_ERROR "${SOURCE}: no SYNOPSIS or no OPTIONS section")
endif()
get_filename_component(file_name "${SOURCE}" NAME)
string(REGEX REPLACE "^(.+)\\.([0-9])\\.scd$" "\\1(\\2)" page "${file_name}")
file(WRITE "${OUTPUT}.new"
  "// Generated from the manual page ${file_name}: its summary, synopsis and options.\n"
  "#pragma once\n\n"
  "inline constexpr char kUsageText[] = R\"tlghelp(${usage})tlghelp\";\n"
  "inline constexpr char kHelpText[] = R\"tlghelp(${usage}${summary}\n\noptions:\n${options}\n"
  "The manual page ${page} tells more.\n)tlghelp\";\n")
# Unchanged text leaves the header's time alone, so nothing that includes it is rebuilt.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
