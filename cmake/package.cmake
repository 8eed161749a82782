# What cpack makes of a build: a .deb and a .tar.gz on Linux (a .tar.gz
# alone on other POSIX systems), a .zip with
# revlist.exe for Windows, in packages/ in the build tree. tools/package
# makes them as users get them, reproducibly; cmake/package-generator.cmake
# gives each package its own documents and checks the tools it needs.
set(CPACK_PACKAGE_NAME revlist)
set(CPACK_PACKAGE_VENDOR "the revlist authors")
set(CPACK_PACKAGE_CONTACT "${REVLIST_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "\
revlist fills a list with the letters A to J, moves them one by one to the
front of a second list, echoing each, and shows both lists and their sizes
under Russian labels, converted into the codeset of the locale. It then
waits for one key.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package-generator.cmake)
# make package_source stops at once (cmake/package-generator.cmake), with
# one generator to name, the format of tools/package source.
set(CPACK_SOURCE_GENERATOR TGZ)

# Whatever the packager's umask, the directories in a package are
# rwxr-xr-x, so that another user can run what root unpacked; and the
# programs lose their .comment section, the .deb gets its Depends.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package-permissions.cmake)
if(NOT WIN32)
  list(APPEND CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package-strip-and-depends.cmake)
  set(CPACK_REVLIST_READELF "${CMAKE_READELF}")
  set(CPACK_REVLIST_OBJCOPY "${CMAKE_OBJCOPY}")
endif()
# One compressing thread, so that no compressor's output can depend on the
# machine's processors.
set(CPACK_THREADS 1)

# The build's folders stay out of what it compiles, so that clones in two
# places give the same program; nor does the MinGW linker stamp its time
# into revlist.exe.
if(NOT MSVC AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  foreach(target revlist console code_page)
    target_compile_options(${target} PRIVATE
      -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
      -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
  endforeach()
endif()
if(MINGW)
  target_link_options(revlist PRIVATE -Wl,--no-insert-timestamp)
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  if(REVLIST_DEBIAN_PACKAGE)  # cmake/install.cmake
    set(CPACK_GENERATOR DEB TGZ)
  else()
    set(CPACK_GENERATOR TGZ)
  endif()
  set(CPACK_PACKAGE_FILE_NAME ${REVLIST_ARCHIVE_FOLDER})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends: cmake/package-strip-and-depends.cmake runs dpkg-shlibdeps (dpkg-dev),
  # and raises the C library's version where the program needs more.
  # revlist runs for a program of any architecture that calls it: Multi-Arch
  # foreign, written as a line after Maintainer, since cpack (CMake 3.25)
  # has no setting of its own for the field.
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${REVLIST_PACKAGE_MAINTAINER}\nMulti-Arch: foreign")
  if(REVLIST_DEBIAN_ARCHITECTURE)
    # Built for another processor (cmake/target-root.cmake): dpkg-shlibdeps
    # finds the C library in the target's libc6, and takes the symbols file
    # it has on the target.
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${REVLIST_DEBIAN_ARCHITECTURE})
    set(CPACK_REVLIST_TARGET_LIBC ${REVLIST_TARGET_LIBC})
    set(CPACK_REVLIST_BINARY_DIR ${CMAKE_BINARY_DIR})
    set(CPACK_REVLIST_SHLIBDEPS_DIRS
      ${REVLIST_TARGET_LIBC}/lib/${CMAKE_LIBRARY_ARCHITECTURE}
      ${REVLIST_TARGET_LIBC}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  endif()
endif()

include(CPack)
