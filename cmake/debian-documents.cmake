# The .deb's own documents, as Debian policy asks for them, in
# /usr/share/doc/revlist/ (the component `debian`): copyright, in Debian's
# machine-readable form, made from LICENSE, and the changelog, in Debian's
# format, made from CHANGELOG.md. Included by cmake/install.cmake, whose
# revlist_gzip compresses and whose `documents` they join.

# doc/revlist/copyright: the licence in the machine-readable form of Debian's
# copyright format, made from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
set(holders "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" terms "${licence}")
string(REGEX REPLACE "\n+$" "" terms "${terms}")
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(WRITE ${CMAKE_BINARY_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: revlist\n"
  "\n"
  "Files: *\n"
  "Copyright: ${holders}\n"
  "License: Expat\n"
  " ${terms}\n")

# The changelog, in Debian's format, made from CHANGELOG.md: each
# "## VERSION (YYYY-MM-DD)" an entry, each "- " item of it a "  * " item,
# with the day in Debian's (RFC 5322) form, as Linux's date(1) writes it.
find_program(DATE_EXECUTABLE date)
function(revlist_rfc2822_date iso out)  # YYYY-MM-DD -> "Tue, 22 Dec 2026 00:00:00 +0000"
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${DATE_EXECUTABLE} -u -R -d ${iso}
    OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT date)
    message(FATAL_ERROR "date -u -R -d ${iso} failed: the .deb's changelog needs its date")
  endif()
  set(${out} "${date}" PARENT_SCOPE)
endfunction()

file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md changes)
set(changelog "")
set(trailer "")
foreach(line IN LISTS changes)
  if(line MATCHES "^## ([^ ]+) \\(([0-9-]+)\\)")
    set(version ${CMAKE_MATCH_1})
    revlist_rfc2822_date(${CMAKE_MATCH_2} date)
    string(APPEND changelog "${trailer}revlist (${version}) unstable; urgency=medium\n\n")
    set(trailer "\n -- ${REVLIST_PACKAGE_MAINTAINER}  ${date}\n\n")
  elseif(NOT trailer STREQUAL "" AND line MATCHES "^- (.*)")
    string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
  elseif(NOT trailer STREQUAL "" AND line MATCHES "^  +(.*)")
    string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(trailer STREQUAL "")
  message(FATAL_ERROR "CHANGELOG.md has no \"## VERSION (YYYY-MM-DD)\" entry")
endif()
string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
file(WRITE ${CMAKE_BINARY_DIR}/changelog "${changelog}${trailer}")
revlist_gzip(${CMAKE_BINARY_DIR}/changelog ${CMAKE_BINARY_DIR}/changelog.gz)

install(FILES ${CMAKE_BINARY_DIR}/copyright ${CMAKE_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
list(APPEND documents ${CMAKE_BINARY_DIR}/changelog.gz)
