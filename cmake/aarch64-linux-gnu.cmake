# Cross-builds revlist for Linux on 64-bit ARM (Debian's arm64) with
# g++-aarch64-linux-gnu, and runs what it builds under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(REVLIST_DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
