# Cross-builds revlist for Linux on another of Debian's architectures,
# named by REVLIST_DEBIAN_ARCHITECTURE (arm64, armhf, i386, ppc64el, ...;
# the preset's cacheVariables give it). dpkg-architecture knows the rest:
# the GNU triplet of Debian's cross compiler (g++-TRIPLET) and of its C
# library under /usr/TRIPLET, and the multiarch folder of the target's own
# libraries. qemu-user runs what it builds; an i386 program the x86-64
# kernel runs itself.
set(CMAKE_SYSTEM_NAME Linux)
# try_compile's projects read this file again, without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES REVLIST_DEBIAN_ARCHITECTURE)
if(NOT REVLIST_DEBIAN_ARCHITECTURE)
  message(FATAL_ERROR "cmake/debian-cross.cmake builds for the Debian architecture that "
    "REVLIST_DEBIAN_ARCHITECTURE names (-DREVLIST_DEBIAN_ARCHITECTURE=armhf): none is given")
endif()

find_program(REVLIST_DPKG_ARCHITECTURE dpkg-architecture)
if(NOT REVLIST_DPKG_ARCHITECTURE)
  message(FATAL_ERROR "dpkg-architecture is not installed (dpkg-dev): it names the cross "
    "compiler and the folders for ${REVLIST_DEBIAN_ARCHITECTURE}")
endif()
# It warns that this machine's compiler is not the target's: said, and so
# left unread.
execute_process(COMMAND ${REVLIST_DPKG_ARCHITECTURE} -a ${REVLIST_DEBIAN_ARCHITECTURE}
  OUTPUT_VARIABLE revlist_architecture ERROR_VARIABLE revlist_architecture_errors
  RESULT_VARIABLE revlist_failed)
foreach(variable DEB_HOST_GNU_TYPE DEB_HOST_MULTIARCH DEB_HOST_GNU_CPU)
  if(revlist_failed OR NOT revlist_architecture MATCHES "(^|\n)${variable}=([^\n]+)")
    message(FATAL_ERROR "dpkg-architecture -a ${REVLIST_DEBIAN_ARCHITECTURE} gives no "
      "${variable}: ${revlist_architecture_errors}")
  endif()
  set(${variable} ${CMAKE_MATCH_2})
endforeach()
set(REVLIST_TRIPLET ${DEB_HOST_GNU_TYPE})
set(REVLIST_MULTIARCH ${DEB_HOST_MULTIARCH})
set(CMAKE_LIBRARY_ARCHITECTURE ${DEB_HOST_MULTIARCH})
set(CMAKE_SYSTEM_PROCESSOR ${DEB_HOST_GNU_CPU})

# Where the compiler is missing, CMake's own error names it too, as
# tools/check looks for it.
find_program(REVLIST_CROSS_CXX ${REVLIST_TRIPLET}-g++)
if(NOT REVLIST_CROSS_CXX)
  message(SEND_ERROR "${REVLIST_TRIPLET}-g++ is not installed: the cross compiler comes "
    "with Debian's g++-${REVLIST_TRIPLET}")
  set(REVLIST_CROSS_CXX ${REVLIST_TRIPLET}-g++)
endif()
set(CMAKE_C_COMPILER ${REVLIST_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${REVLIST_CROSS_CXX})

set(CMAKE_FIND_ROOT_PATH /usr/${REVLIST_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# How this machine runs the target's programs where qemu's name is not the
# GNU processor's, or no qemu is needed: an x86-64 kernel runs i386
# programs itself, with the C library of Debian's libc6-i386 (under
# qemu-i386 the child of a dynamically linked program spins after fork).
set(revlist_runners arm=arm i686=native powerpc64le=ppc64le)
set(revlist_runner ${CMAKE_SYSTEM_PROCESSOR})
foreach(entry ${revlist_runners})
  if(entry MATCHES "^${CMAKE_SYSTEM_PROCESSOR}=(.*)$")
    set(revlist_runner ${CMAKE_MATCH_1})
  endif()
endforeach()
if(revlist_runner STREQUAL "native" AND CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(REVLIST_RUNS_NATIVELY ON)
else()
  if(revlist_runner STREQUAL "native")
    set(revlist_runner i386)
  endif()
  set(REVLIST_RUNS_NATIVELY OFF)
  # qemu-user runs the tests, with the target's files from a root in the
  # build tree (cmake/target-root.cmake makes it): qemu looks there first
  # for each file the program opens by an absolute path. A qemu linked
  # statically, so that no loader of this machine's takes the tests'
  # LD_PRELOAD for itself: Debian 12's qemu-user-static, or the qemu-user
  # of Debian 13 and later.
  find_program(REVLIST_QEMU NAMES qemu-${revlist_runner}-static qemu-${revlist_runner})
  set(REVLIST_TARGET_ROOT ${CMAKE_BINARY_DIR}/target-root)
  if(REVLIST_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${REVLIST_QEMU} -L ${REVLIST_TARGET_ROOT})
  endif()
endif()
set(REVLIST_EMULATOR_NAME qemu-${revlist_runner})
