# Cross-builds revlist for Linux on IBM Z (Debian's s390x), 64-bit and
# big-endian, with g++-s390x-linux-gnu, and runs what it builds under
# qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(REVLIST_DEBIAN_ARCHITECTURE s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
