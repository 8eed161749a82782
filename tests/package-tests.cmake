# The packages: cpack makes this build's into a scratch directory, and each
# test installs or unpacks one, checks it as a packager, a user or lintian
# would, and runs the program it holds. The reproducible tests make the
# packages users get, with tools/package, in two clones of the commit: of
# what is committed, not of changes in the work tree.
set(package_script ${CMAKE_CURRENT_SOURCE_DIR}/package.sh)
set(package_config ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
set(transcript ${CMAKE_CURRENT_SOURCE_DIR}/transcript.txt)

# package_test(NAME KIND ARGUMENT...): a run of package.sh KIND, whose
# "SKIPPED: reason" is a skip.
function(package_test name kind)
  add_test(NAME package.${name} COMMAND sh ${package_script} ${kind} ${ARGN})
  set_tests_properties(package.${name} PROPERTIES
    ENVIRONMENT LC_ALL=C.UTF-8 SKIP_REGULAR_EXPRESSION "^SKIPPED: ")
endfunction()

if(WIN32)
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    revlist_skip_test(package.zip "Wine is not installed")
  else()
    package_test(zip zip ${CMAKE_CPACK_COMMAND} ${package_config}
      ${CMAKE_CURRENT_BINARY_DIR}/package-zip ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_tests_properties(package.zip PROPERTIES
      ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all"
      FIXTURES_REQUIRED wine TIMEOUT 600)
  endif()
  return()
endif()

find_program(DPKG_EXECUTABLE dpkg)
find_program(DPKG_SHLIBDEPS_EXECUTABLE dpkg-shlibdeps)
find_program(FILE_EXECUTABLE file)  # cpack's DEB generator runs it to find the executables
find_program(LINTIAN_EXECUTABLE lintian)
find_program(MAN_EXECUTABLE man)
find_program(GROFF_EXECUTABLE groff)
find_program(GIT_EXECUTABLE git)
find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(AARCH64_CXX aarch64-linux-gnu-g++)
set(deb_tools_missing "")
if(NOT DPKG_EXECUTABLE)
  set(deb_tools_missing "dpkg is not installed")
elseif(NOT DPKG_SHLIBDEPS_EXECUTABLE)
  set(deb_tools_missing "dpkg-shlibdeps is not installed (dpkg-dev)")
elseif(NOT FILE_EXECUTABLE)
  set(deb_tools_missing "file is not installed")
endif()

if(deb_tools_missing)
  revlist_skip_test(package.deb "${deb_tools_missing}")
  revlist_skip_test(package.lintian "${deb_tools_missing}")
else()
  package_test(deb deb ${CMAKE_CPACK_COMMAND} ${package_config}
    ${CMAKE_CURRENT_BINARY_DIR}/package-deb ${transcript})
  if(LINTIAN_EXECUTABLE)
    package_test(lintian lintian ${CMAKE_CPACK_COMMAND} ${package_config}
      ${CMAKE_CURRENT_BINARY_DIR}/package-lintian)
    set_tests_properties(package.lintian PROPERTIES TIMEOUT 300)
  else()
    revlist_skip_test(package.lintian "lintian is not installed")
  endif()
endif()
# Built for another processor: the .deb and the .tar.gz, each program run
# under the emulator; the rest are the native build's.
if(CMAKE_CROSSCOMPILING)
  string(JOIN " " emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  package_test(tgz tgz ${CMAKE_CPACK_COMMAND} ${package_config}
    ${CMAKE_CURRENT_BINARY_DIR}/package-tgz ${transcript})
  set_tests_properties(package.tgz PROPERTIES ENVIRONMENT
    "LC_ALL=C.UTF-8;REVLIST_EMULATOR=${emulator}")
  if(NOT deb_tools_missing)
    set_tests_properties(package.deb PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8;\
REVLIST_EMULATOR=${emulator};REVLIST_DEBIAN_ARCHITECTURE=${REVLIST_DEBIAN_ARCHITECTURE}")
  endif()
  return()
endif()

if(DPKG_EXECUTABLE AND FILE_EXECUTABLE)
  package_test(deb_needs_tools needs-tools ${CMAKE_CPACK_COMMAND} ${package_config}
    ${CMAKE_CURRENT_BINARY_DIR}/package-needs-tools)
else()
  revlist_skip_test(package.deb_needs_tools "dpkg or file is not installed")
endif()

package_test(tgz tgz ${CMAKE_CPACK_COMMAND} ${package_config}
  ${CMAKE_CURRENT_BINARY_DIR}/package-tgz ${transcript})
package_test(tgz_other_user other-user ${CMAKE_CPACK_COMMAND} ${package_config}
  ${CMAKE_CURRENT_BINARY_DIR}/package-other-user ${transcript})

if(MAN_EXECUTABLE AND GROFF_EXECUTABLE)
  package_test(manual_page manual-page ${CMAKE_BINARY_DIR}/revlist.1)
else()
  revlist_skip_test(package.manual_page "man (man-db) or groff is not installed")
endif()

# Two clones, each built from scratch: slow, so each preset's is a test of
# its own, with time for a loaded machine.
foreach(preset release linux-arm64 windows-cross)
  set(name package.reproducible.${preset})
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/.git OR NOT GIT_EXECUTABLE)
    revlist_skip_test(${name} "the source is not a git clone, whose commit the packages come from")
  elseif(preset STREQUAL "release" AND deb_tools_missing)
    revlist_skip_test(${name} "${deb_tools_missing}")
  elseif(preset STREQUAL "linux-arm64" AND NOT AARCH64_CXX)
    revlist_skip_test(${name} "the cross compiler aarch64-linux-gnu-g++ is not installed")
  elseif(preset STREQUAL "windows-cross" AND NOT MINGW_CXX)
    revlist_skip_test(${name} "the MinGW-w64 cross compiler x86_64-w64-mingw32-g++-posix is not installed")
  else()
    package_test(reproducible.${preset} reproducible ${PROJECT_SOURCE_DIR}
      ${CMAKE_CURRENT_BINARY_DIR}/reproducible-${preset} ${preset})
    set_tests_properties(${name} PROPERTIES TIMEOUT 1800 LABELS reproducible)
  endif()
endforeach()
