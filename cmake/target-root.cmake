# The target's own files, for a build for Linux on another processor
# (cmake/debian-cross.cmake):
# - target-libc6/: Debian's C library for the target, libc6:ARCH, unpacked
#   with its control files. Its symbols file gives the .deb's Depends as on
#   the target, and its iconv modules the conversions, which Debian's cross
#   packages (libc6-ARCH-cross) lack. Downloaded with apt-get where the
#   build's tests or packages need it; or given, as a .deb or a folder it is
#   unpacked in (dpkg-deb -R), where there is no archive to download from.
# - target-root/: the root that qemu runs the tests in: the cross C library,
#   those iconv modules, and the locales the tests run in, made in the
#   target's byte order (a locale archive of the other order does not load).
#   A program that this machine runs natively takes its own system's.
set(REVLIST_TARGET_LIBC6 "" CACHE FILEPATH "libc6:${REVLIST_DEBIAN_ARCHITECTURE} as a .deb, \
or a folder it is unpacked in with dpkg-deb -R; empty, apt-get downloads it")
set(REVLIST_TARGET_LIBC ${CMAKE_BINARY_DIR}/target-libc6)
set(libc_symbols ${REVLIST_TARGET_LIBC}/DEBIAN/symbols)
add_custom_command(OUTPUT ${libc_symbols}
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/target-libc.sh ${REVLIST_DEBIAN_ARCHITECTURE}
    ${REVLIST_TARGET_LIBC} ${REVLIST_TARGET_LIBC6}
  COMMENT "libc6:${REVLIST_DEBIAN_ARCHITECTURE} into ${REVLIST_TARGET_LIBC}" VERBATIM)
set(target_files ${libc_symbols})

if(BUILD_TESTING AND NOT REVLIST_RUNS_NATIVELY)
  set(lib ${REVLIST_TARGET_ROOT}/usr/lib)
  file(MAKE_DIRECTORY ${lib}/${REVLIST_MULTIARCH} ${lib}/locale)
  # The loader where the program names it: /lib, or /lib64 on some.
  file(GLOB cross_libraries LIST_DIRECTORIES true /usr/${REVLIST_TRIPLET}/lib*)
  foreach(folder ${cross_libraries})
    get_filename_component(name ${folder} NAME)
    file(CREATE_LINK ${folder} ${REVLIST_TARGET_ROOT}/${name} SYMBOLIC)
  endforeach()
  file(CREATE_LINK ${REVLIST_TARGET_LIBC}/usr/lib/${REVLIST_MULTIARCH}/gconv
    ${lib}/${REVLIST_MULTIARCH}/gconv SYMBOLIC)

  string(TOLOWER "--${CMAKE_CXX_BYTE_ORDER}" byte_order)  # --big-endian, --little-endian
  string(REPLACE "_" "-" byte_order "${byte_order}")
  set(archive ${lib}/locale/locale-archive)
  set(make_locales COMMAND ${CMAKE_COMMAND} -E rm -f ${archive})
  # The locales that .ci/run makes on this machine, and C.UTF-8, which
  # this machine's C library has built in and the target root has not.
  file(STRINGS ${PROJECT_SOURCE_DIR}/tests/locales.txt locales)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tests/locales.txt)
  foreach(locale ${locales} C.UTF-8)
    string(REGEX REPLACE "[.].*" "" source ${locale})
    string(REGEX MATCH "[.](.*)" charmap ${locale})  # from the first dot
    set(charmap ${CMAKE_MATCH_1})
    list(APPEND make_locales COMMAND localedef ${byte_order} --prefix=${REVLIST_TARGET_ROOT}
      -i ${source} -f ${charmap} ${locale})
  endforeach()
  add_custom_command(OUTPUT ${archive} ${make_locales}
    DEPENDS ${PROJECT_SOURCE_DIR}/tests/locales.txt
    COMMENT "Making the tests' locales for ${REVLIST_DEBIAN_ARCHITECTURE}" VERBATIM)
  list(APPEND target_files ${archive})
endif()
# The tests need them; the .deb's Depends the C library, which
# cmake/package-strip-and-depends.cmake builds target_files for if missing.
if(BUILD_TESTING)
  add_custom_target(target_files ALL DEPENDS ${target_files})
else()
  add_custom_target(target_files DEPENDS ${target_files})
endif()
