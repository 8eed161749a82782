# Builds revlist as it is downloaded for Linux: against the C library and
# C++ runtime of the oldest Debian release it is for, so that it runs there
# and on every later system, whatever this machine's C library is. The
# compiler is this machine's clang and lld, which build for any processor,
# with a root of that release (cmake/debian-root.sh makes it with
# mmdebstrap, once, outside the source tree) as the sysroot; qemu-user runs
# what it builds, with that root's C library. REVLIST_DEBIAN_ARCHITECTURE,
# Debian's name of the target (amd64, arm64, armhf...), is the preset's.
set(REVLIST_OLDEST_DEBIAN bullseye)  # Debian 11: glibc 2.31, GCC 10
set(revlist_oldest_cxx_runtime libstdc++-10-dev)

# try_compile reads this file again, in a project of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES REVLIST_DEBIAN_ARCHITECTURE REVLIST_ROOTS)
if(NOT REVLIST_DEBIAN_ARCHITECTURE)
  message(FATAL_ERROR "cmake/oldest-debian.cmake builds for the Debian architecture "
    "that REVLIST_DEBIAN_ARCHITECTURE names (amd64, arm64, armhf...): set it")
endif()
set(arch ${REVLIST_DEBIAN_ARCHITECTURE})
foreach(query MULTIARCH GNU_CPU)
  execute_process(COMMAND dpkg-architecture -a ${arch} -qDEB_HOST_${query}
    OUTPUT_VARIABLE revlist_${query} OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET RESULT_VARIABLE failed)
  if(failed OR NOT revlist_${query})
    message(FATAL_ERROR "dpkg-architecture (dpkg-dev) knows no architecture ${arch}")
  endif()
endforeach()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE revlist_host_arch
  OUTPUT_STRIP_TRAILING_WHITESPACE)

# Always a cross build, for this machine's processor too: what it builds
# runs under qemu with the old C library, not this machine's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${revlist_GNU_CPU})
set(CMAKE_LIBRARY_ARCHITECTURE ${revlist_MULTIARCH})

if(DEFINED ENV{REVLIST_ROOTS})
  set(roots_default "$ENV{REVLIST_ROOTS}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(roots_default "$ENV{XDG_CACHE_HOME}/revlist")
else()
  set(roots_default "$ENV{HOME}/.cache/revlist")
endif()
set(REVLIST_ROOTS "${roots_default}" CACHE PATH
  "Where the Debian roots that the downloads are built against are kept")
set(root ${REVLIST_ROOTS}/${REVLIST_OLDEST_DEBIAN}-${arch})
set(architectures ${revlist_host_arch})
if(NOT arch STREQUAL revlist_host_arch)
  string(APPEND architectures ",${arch}")
endif()
if(NOT CMAKE_IN_TRY_COMPILE)
  message(STATUS "The Debian ${REVLIST_OLDEST_DEBIAN} root for ${arch}: ${root}")
  execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/debian-root.sh ${root}
      ${REVLIST_OLDEST_DEBIAN} essential ${architectures}
      libc6-dev:${arch} ${revlist_oldest_cxx_runtime}:${arch}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cmake/debian-root.sh could not make ${root} (above)")
  endif()
endif()
set(CMAKE_SYSROOT ${root})

# Where either is missing, CMake's own error names the compiler, as
# tools/check looks for it.
find_program(REVLIST_CLANG clang++)
find_program(REVLIST_LLD ld.lld)
if(NOT REVLIST_CLANG OR NOT REVLIST_LLD)
  message(SEND_ERROR "clang++ and ld.lld build the downloads: apt-get install clang lld")
  set(REVLIST_CLANG clang++)
endif()
set(CMAKE_CXX_COMPILER ${REVLIST_CLANG})
string(REGEX REPLACE "[+][+]$" "" CMAKE_C_COMPILER ${REVLIST_CLANG})  # GoogleTest's C
foreach(language C CXX)
  set(CMAKE_${language}_COMPILER_TARGET ${revlist_MULTIARCH})
endforeach()
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT -fuse-ld=lld)
endforeach()
# binutils of this machine's processor alone would not read every target's.
find_program(CMAKE_OBJCOPY NAMES llvm-objcopy llvm-objcopy-19 llvm-objcopy-14)
find_program(CMAKE_READELF NAMES llvm-readelf llvm-readelf-19 llvm-readelf-14)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The root is the target's too: its C library as a .deb, with the control
# files from which the .deb's Depends is made (cmake/package.cmake), and the
# root in which qemu runs the tests.
set(REVLIST_TARGET_LIBC ${CMAKE_BINARY_DIR}/target-libc6)
if(NOT CMAKE_IN_TRY_COMPILE AND NOT EXISTS ${REVLIST_TARGET_LIBC}/DEBIAN/symbols)
  file(GLOB libc_deb ${root}/debs/libc6_*_${arch}.deb)
  execute_process(COMMAND dpkg-deb -R ${libc_deb} ${REVLIST_TARGET_LIBC} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb -R ${libc_deb} failed")
  endif()
endif()
set(REVLIST_TARGET_ROOT ${root})
find_program(REVLIST_QEMU NAMES qemu-${CMAKE_SYSTEM_PROCESSOR}-static qemu-${CMAKE_SYSTEM_PROCESSOR})
if(REVLIST_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${REVLIST_QEMU} -L ${root})
endif()
