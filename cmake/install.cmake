# What `cmake --install` and the packages put where.
#
# Components: `program` (the program, and its manual page where there are
# manual pages) and `licence` are what a plain install gets. The packages
# add their own documents from two components that a plain install leaves
# out: `debian` (doc/revlist/copyright in Debian's machine-readable form and
# the changelog, as Debian policy asks) and `archive` (the .tar.gz's folder:
# the program, its manual page, README and LICENSE). cmake/package.cmake picks the components
# of each package.

# Script mode: gzip -9n, Debian's way of compressing documentation, which
# leaves no name or time stamp in the file. Used by the build below.
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${GZIP} -9n -c INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${GZIP} -9n ${INPUT}: ${failed}")
  endif()
  return()
endif()

set(REVLIST_PACKAGE_MAINTAINER "revlist authors <revlist@localhost>" CACHE STRING
  "Maintainer of the .deb and of its changelog entries, as NAME <ADDRESS>")

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

if(WIN32)
  # On Windows the program sits at the top of its folder, as users unpack
  # it, with what a Windows user opens beside it.
  install(TARGETS revlist RUNTIME DESTINATION . COMPONENT program)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-readme.txt
    ${CMAKE_BINARY_DIR}/README.txt NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt
    @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt
    DESTINATION . COMPONENT program)
  return()
endif()

install(TARGETS revlist RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT licence)

find_program(GZIP_EXECUTABLE gzip)
if(NOT GZIP_EXECUTABLE)
  message(FATAL_ERROR "gzip is not installed: it compresses the manual page and the changelog")
endif()
function(revlist_gzip input output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP_EXECUTABLE} -DINPUT=${input} -DOUTPUT=${output}
      -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${input} VERBATIM)
endfunction()

# The manual page, with the version filled in.
set(man_page ${CMAKE_BINARY_DIR}/revlist.1)
configure_file(${PROJECT_SOURCE_DIR}/doc/revlist.1 ${man_page} @ONLY)
revlist_gzip(${man_page} ${man_page}.gz)
install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)

# A .deb only where Debian's tools can be: on macOS and the BSDs the
# .tar.gz alone (cmake/package.cmake). The .deb's own documents are made
# only for it.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(REVLIST_DEBIAN_PACKAGE ON)
else()
  set(REVLIST_DEBIAN_PACKAGE OFF)
endif()
set(documents ${man_page}.gz)
if(REVLIST_DEBIAN_PACKAGE)
  include(${CMAKE_CURRENT_LIST_DIR}/debian-documents.cmake)
endif()
add_custom_target(documents ALL DEPENDS ${documents})

# The .tar.gz unpacks into one folder, which the archive holds as an entry
# of its own: so the component installs into that folder by name.
set(REVLIST_ARCHIVE_FOLDER ${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME})
if(REVLIST_DEBIAN_ARCHITECTURE)  # built for another processor: cmake/debian-cross.cmake
  string(APPEND REVLIST_ARCHIVE_FOLDER -${REVLIST_DEBIAN_ARCHITECTURE})
endif()
# Its README says what the program runs on: the processor, and the oldest
# glibc it runs on, which cmake/package-strip-and-depends.cmake reads from the
# program as cpack packs it.
set(REVLIST_ARCHIVE_PROCESSOR x86-64)
if(REVLIST_DEBIAN_ARCHITECTURE)
  set(REVLIST_ARCHIVE_PROCESSOR ${REVLIST_DEBIAN_ARCHITECTURE})
endif()
set(REVLIST_GLIBC_FLOOR "@REVLIST_GLIBC_FLOOR@")
configure_file(${CMAKE_CURRENT_LIST_DIR}/archive-readme.txt ${CMAKE_BINARY_DIR}/README @ONLY)
install(TARGETS revlist RUNTIME DESTINATION ${REVLIST_ARCHIVE_FOLDER}/bin
  COMPONENT archive EXCLUDE_FROM_ALL)
install(FILES ${man_page}.gz DESTINATION ${REVLIST_ARCHIVE_FOLDER}/share/man/man1
  COMPONENT archive EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_BINARY_DIR}/README ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${REVLIST_ARCHIVE_FOLDER} COMPONENT archive EXCLUDE_FROM_ALL)
