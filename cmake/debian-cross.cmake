# What the toolchains for Linux on other processors share: Debian's cross
# compiler for the target's triplet (g++-TRIPLET), its C library under
# /usr/TRIPLET, and qemu-user to run what it builds. The file that includes
# this one sets CMAKE_SYSTEM_PROCESSOR and REVLIST_DEBIAN_ARCHITECTURE.
set(CMAKE_SYSTEM_NAME Linux)
set(revlist_triplet ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)

# Where the compiler is missing, CMake's own error names it too, as
# tools/check looks for it.
find_program(REVLIST_CROSS_CXX ${revlist_triplet}-g++)
if(NOT REVLIST_CROSS_CXX)
  message(SEND_ERROR "${revlist_triplet}-g++ is not installed: the cross compiler comes "
    "with Debian's g++-${revlist_triplet}")
  set(REVLIST_CROSS_CXX ${revlist_triplet}-g++)
endif()
set(CMAKE_C_COMPILER ${revlist_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${REVLIST_CROSS_CXX})

set(CMAKE_FIND_ROOT_PATH /usr/${revlist_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-user runs the tests, with the target's files from a root in the build
# tree (cmake/target-root.cmake makes it): qemu looks there first for each
# file the program opens by an absolute path. A qemu linked statically, so
# that no loader of this machine's takes the tests' LD_PRELOAD for itself:
# Debian 12's qemu-user-static, or the qemu-user of Debian 13 and later.
find_program(REVLIST_QEMU NAMES qemu-${CMAKE_SYSTEM_PROCESSOR}-static
  qemu-${CMAKE_SYSTEM_PROCESSOR})
set(REVLIST_TARGET_ROOT ${CMAKE_BINARY_DIR}/target-root)
if(REVLIST_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${REVLIST_QEMU} -L ${REVLIST_TARGET_ROOT})
endif()
