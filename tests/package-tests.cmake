# The packages: cpack makes this build's into a scratch directory, and each
# test installs or unpacks one, checks it as a packager, a user or lintian
# would, and runs the program it holds. The reproducible tests make the
# packages users get, with tools/package, in two clones of the commit (of
# what is committed, not of changes in the work tree), packed by root and
# by another user; in an unpacked source archive, in two copies of it.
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
find_program(DPKG_BUILDFLAGS_EXECUTABLE dpkg-buildflags)
find_program(LINTIAN_EXECUTABLE lintian)
find_program(HARDENING_CHECK_EXECUTABLE hardening-check)
find_program(MAN_EXECUTABLE man)
find_program(GROFF_EXECUTABLE groff)
find_program(MANDOC_EXECUTABLE mandoc)
find_program(GIT_EXECUTABLE git)
find_program(FAKEROOT_EXECUTABLE fakeroot)
set(deb_tools_missing "")
if(NOT DPKG_EXECUTABLE)
  set(deb_tools_missing "dpkg is not installed")
elseif(NOT DPKG_SHLIBDEPS_EXECUTABLE)
  set(deb_tools_missing "dpkg-shlibdeps is not installed (dpkg-dev)")
endif()

# Built for another processor, the .deb and the .tar.gz are made and their
# programs run under the emulator, and lintian reads the .deb; the checks of
# the hardening, of a distribution's rebuild and of the packaging tools are
# the native build's, which builds the same sources with the same flags.
if(CMAKE_CROSSCOMPILING)
  set(native_deb_tests "")
else()
  set(native_deb_tests hardening deb_needs_tools)
endif()
# cmake/hardening.cmake hardens the optimised builds; a Debug build (the
# sanitizers') is not, and the test of hardening is left to the others.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(hardened hardened)
else()
  set(hardened unhardened)
endif()
if(deb_tools_missing)
  foreach(name deb lintian ${native_deb_tests})
    revlist_skip_test(package.${name} "${deb_tools_missing}")
  endforeach()
else()
  package_test(deb deb ${CMAKE_CPACK_COMMAND} ${package_config}
    ${CMAKE_CURRENT_BINARY_DIR}/package-deb ${transcript})
  if(LINTIAN_EXECUTABLE)
    package_test(lintian lintian ${CMAKE_CPACK_COMMAND} ${package_config}
      ${CMAKE_CURRENT_BINARY_DIR}/package-lintian ${hardened})
    set_tests_properties(package.lintian PROPERTIES TIMEOUT 300)
  else()
    revlist_skip_test(package.lintian "lintian is not installed")
  endif()
  if(NOT native_deb_tests OR hardened STREQUAL "unhardened")
    # No test: a build for another processor, or one not hardened by design.
  elseif(HARDENING_CHECK_EXECUTABLE)
    package_test(hardening hardening ${CMAKE_CPACK_COMMAND} ${package_config}
      ${CMAKE_CURRENT_BINARY_DIR}/package-hardening)
  else()
    revlist_skip_test(package.hardening "hardening-check is not installed (devscripts)")
  endif()
  if(native_deb_tests)
    package_test(deb_needs_tools needs-tools ${CMAKE_CPACK_COMMAND} ${package_config}
      ${CMAKE_CURRENT_BINARY_DIR}/package-needs-tools ${PROJECT_SOURCE_DIR})
  endif()
endif()

if(CMAKE_CROSSCOMPILING)
  string(JOIN " " emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  package_test(tgz tgz ${CMAKE_CPACK_COMMAND} ${package_config}
    ${CMAKE_CURRENT_BINARY_DIR}/package-tgz ${transcript})
  set_tests_properties(package.tgz PROPERTIES ENVIRONMENT
    "LC_ALL=C.UTF-8;REVLIST_EMULATOR=${emulator}")
  if(REVLIST_OLDEST_DEBIAN)  # a download: cmake/oldest-debian.cmake
    if(deb_tools_missing)
      revlist_skip_test(package.oldest_debian "${deb_tools_missing}")
    else()
      package_test(oldest_debian oldest-debian ${CMAKE_CPACK_COMMAND} ${package_config}
        ${CMAKE_CURRENT_BINARY_DIR}/package-oldest-debian ${transcript} ${REVLIST_ROOTS}
        ${REVLIST_OLDEST_DEBIAN} ${REVLIST_DEBIAN_ARCHITECTURE})
      set_tests_properties(package.oldest_debian PROPERTIES TIMEOUT 900 ENVIRONMENT
        "LC_ALL=C.UTF-8;REVLIST_EMULATOR=${emulator}")
    endif()
    # The hardening that the native build's test holds its program to,
    # with the older C library's start files and headers.
    if(deb_tools_missing)
      revlist_skip_test(package.hardening "${deb_tools_missing}")
    elseif(NOT HARDENING_CHECK_EXECUTABLE)
      revlist_skip_test(package.hardening "hardening-check is not installed (devscripts)")
    else()
      package_test(hardening hardening ${CMAKE_CPACK_COMMAND} ${package_config}
        ${CMAKE_CURRENT_BINARY_DIR}/package-hardening)
    endif()
  endif()
  if(NOT deb_tools_missing)
    # The target's libc6 (cmake/target-root.cmake) stands for the system's.
    set_tests_properties(package.deb PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8;\
REVLIST_EMULATOR=${emulator};REVLIST_DEBIAN_ARCHITECTURE=${REVLIST_DEBIAN_ARCHITECTURE};\
REVLIST_TARGET_LIBC=${REVLIST_TARGET_LIBC}")
  endif()
  return()
endif()

# The target's libc6 for a build for another processor
# (cmake/target-root.cmake), given as a .deb or a folder: a native test, as
# the script is the same for every target.
if(DPKG_EXECUTABLE)
  add_test(NAME package.target_libc_given
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/target-libc-given.sh
      ${PROJECT_SOURCE_DIR}/cmake/target-libc.sh ${CMAKE_CURRENT_BINARY_DIR}/target-libc-given)
else()
  revlist_skip_test(package.target_libc_given "dpkg is not installed")
endif()

# A distribution's rebuild, with its own flags and a warning more.
if(NOT DPKG_BUILDFLAGS_EXECUTABLE OR NOT HARDENING_CHECK_EXECUTABLE)
  revlist_skip_test(package.distribution_build
    "dpkg-buildflags (dpkg-dev) or hardening-check (devscripts) is not installed")
else()
  package_test(distribution_build distribution ${PROJECT_SOURCE_DIR}
    ${CMAKE_CURRENT_BINARY_DIR}/package-distribution)
  set_tests_properties(package.distribution_build PROPERTIES
    ENVIRONMENT "LC_ALL=C.UTF-8;CXX=${CMAKE_CXX_COMPILER}" TIMEOUT 600)
endif()

package_test(tgz tgz ${CMAKE_CPACK_COMMAND} ${package_config}
  ${CMAKE_CURRENT_BINARY_DIR}/package-tgz ${transcript})
package_test(tgz_other_user other-user ${CMAKE_CPACK_COMMAND} ${package_config}
  ${CMAKE_CURRENT_BINARY_DIR}/package-other-user ${transcript})

if(MAN_EXECUTABLE AND GROFF_EXECUTABLE AND MANDOC_EXECUTABLE)
  package_test(manual_page manual-page ${CMAKE_BINARY_DIR}/revlist.1)
else()
  revlist_skip_test(package.manual_page "man (man-db), groff or mandoc is not installed")
endif()

# The source archive, and the tree unpacked from it built and packaged.
if(NOT GIT_EXECUTABLE)
  revlist_skip_test(package.source "git is not installed")
elseif(deb_tools_missing)
  revlist_skip_test(package.source "${deb_tools_missing}")
else()
  package_test(source source ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/package-source
    ${transcript})
  set_tests_properties(package.source PROPERTIES TIMEOUT 1200 LABELS reproducible)
endif()

# A distribution's rebuild of the source archive, with a debian/ of the
# test's own, by dpkg-buildpackage as a build daemon runs it, its tests on.
# It builds the sources afresh, so once: in the optimised native build. In a
# tree with a debian/, a distribution's build (the test's own among them),
# it would run itself again inside itself: there it is a skip.
find_program(DPKG_BUILDPACKAGE_EXECUTABLE dpkg-buildpackage)
find_program(DH_EXECUTABLE dh)
find_program(UNSHARE_EXECUTABLE unshare)
if(EXISTS ${PROJECT_SOURCE_DIR}/debian)
  revlist_skip_test(package.debian_rebuild "the source has a debian/: this is a distribution's \
build, inside which the test of one would run itself again")
elseif(NOT hardened STREQUAL "hardened")
  # No test: the sanitizers' build, say, which the rebuild is not.
elseif(NOT DPKG_BUILDPACKAGE_EXECUTABLE OR NOT DH_EXECUTABLE OR NOT LINTIAN_EXECUTABLE)
  revlist_skip_test(package.debian_rebuild
    "dpkg-buildpackage (dpkg-dev), dh (debhelper) or lintian is not installed")
elseif(NOT UNSHARE_EXECUTABLE)
  revlist_skip_test(package.debian_rebuild "unshare (util-linux), which cuts the network, is not installed")
elseif(EXISTS ${PROJECT_SOURCE_DIR}/.git AND NOT GIT_EXECUTABLE)
  revlist_skip_test(package.debian_rebuild "git is not installed, and the source is a clone of a commit")
else()
  package_test(debian_rebuild debian-rebuild ${PROJECT_SOURCE_DIR}
    ${CMAKE_CURRENT_BINARY_DIR}/debian-rebuild ${transcript})
  # Label reproducible too: like those, it builds a fresh copy with a
  # compiler of its own, not this build's, and the presets that run the
  # suite again with another compiler leave it out.
  # COST, about its seconds: CTest starts the longest tests first, which
  # would otherwise be left to run alone at the end.
  set_tests_properties(package.debian_rebuild PROPERTIES TIMEOUT 2400 LABELS "reproducible;rebuild"
    COST 150)
endif()

# Two clones, each built from scratch: slow, so each package preset's is a
# test of its own, with time for a loaded machine. Each needs what its
# preset needs installed (CMakePresets.json, cmake/presets.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/presets.cmake)
find_program(DPKG_QUERY_EXECUTABLE dpkg-query)
revlist_presets(packagePresets shipped)
foreach(preset ${shipped})
  set(name package.reproducible.${preset})
  set(absent "")
  if(DPKG_QUERY_EXECUTABLE)
    revlist_preset_apt(${preset} needed)
    foreach(package ${needed})
      execute_process(COMMAND ${DPKG_QUERY_EXECUTABLE} -W "-f=\${Status}" ${package}
        OUTPUT_VARIABLE status ERROR_QUIET)
      if(NOT status MATCHES " ok installed$")
        list(APPEND absent ${package})
      endif()
    endforeach()
  endif()
  if(EXISTS ${PROJECT_SOURCE_DIR}/.git AND NOT GIT_EXECUTABLE)
    revlist_skip_test(${name} "git is not installed, and the source is a clone of a commit")
  elseif(NOT FAKEROOT_EXECUTABLE)
    revlist_skip_test(${name} "fakeroot is not installed: the second pack runs as a user not root")
  elseif(absent)
    list(JOIN absent " " absent)
    revlist_skip_test(${name} "the preset ${preset} needs ${absent}, which is not installed \
(tools/install-missing ${preset})")
  else()
    package_test(reproducible.${preset} reproducible ${PROJECT_SOURCE_DIR}
      ${CMAKE_CURRENT_BINARY_DIR}/reproducible-${preset} ${preset})
    set_tests_properties(${name} PROPERTIES TIMEOUT 1800 LABELS reproducible COST 50)
  endif()
endforeach()
