# The target's own files, for a build for Linux on another processor
# (cmake/debian-cross.cmake):
# - target-libc6/: Debian's C library for the target, libc6:ARCH, unpacked
#   with its control files. Its symbols file gives the .deb's Depends as on
#   the target, and its iconv modules the conversions, which Debian's cross
#   packages (libc6-ARCH-cross) lack.
# - target-root/: the root that qemu runs the tests in: the cross C library,
#   those iconv modules, and the locales the tests run in, made in the
#   target's byte order (a locale archive of the other order does not load).
set(REVLIST_TARGET_LIBC ${CMAKE_BINARY_DIR}/target-libc6)
set(libc_symbols ${REVLIST_TARGET_LIBC}/DEBIAN/symbols)
add_custom_command(OUTPUT ${libc_symbols}
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/target-libc.sh ${REVLIST_DEBIAN_ARCHITECTURE}
    ${REVLIST_TARGET_LIBC}
  COMMENT "Downloading libc6:${REVLIST_DEBIAN_ARCHITECTURE}" VERBATIM)
set(target_files ${libc_symbols})

if(BUILD_TESTING)
  set(library_architecture ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
  file(MAKE_DIRECTORY ${REVLIST_TARGET_ROOT}/usr/lib/${library_architecture}
    ${REVLIST_TARGET_ROOT}/usr/lib/locale)
  file(CREATE_LINK /usr/${library_architecture}/lib ${REVLIST_TARGET_ROOT}/lib SYMBOLIC)
  file(CREATE_LINK ${REVLIST_TARGET_LIBC}/usr/lib/${library_architecture}/gconv
    ${REVLIST_TARGET_ROOT}/usr/lib/${library_architecture}/gconv SYMBOLIC)

  string(TOLOWER "--${CMAKE_CXX_BYTE_ORDER}" byte_order)  # --big-endian, --little-endian
  string(REPLACE "_" "-" byte_order "${byte_order}")
  set(archive ${REVLIST_TARGET_ROOT}/usr/lib/locale/locale-archive)
  set(make_locales COMMAND ${CMAKE_COMMAND} -E rm -f ${archive})
  # The native tests' locales, made by .ci/run, and C.UTF-8, which the target
  # root lacks; the charmap is all after the first dot (ANSI_X3.4-1968 has
  # dots of its own).
  foreach(locale ru_RU.UTF-8 ru_RU.KOI8-R uk_UA.UTF-8 el_GR.UTF-8 ja_JP.UTF-8
      en_US.ANSI_X3.4-1968 C.UTF-8)
    string(REGEX MATCH "^([^.]*)[.](.*)$" matched ${locale})
    list(APPEND make_locales COMMAND localedef ${byte_order} --prefix=${REVLIST_TARGET_ROOT}
      -i ${CMAKE_MATCH_1} -f ${CMAKE_MATCH_2} ${locale})
  endforeach()
  add_custom_command(OUTPUT ${archive} ${make_locales}
    COMMENT "Making the tests' locales for ${CMAKE_SYSTEM_PROCESSOR}" VERBATIM)
  list(APPEND target_files ${archive})
endif()
add_custom_target(target_files ALL DEPENDS ${target_files})
