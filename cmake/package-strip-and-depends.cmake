# Run by cpack on what it installed, before it packs it, for each program
# (ELF file) there: its .comment section (the compilers' names and versions,
# which no run reads) removed; and for the .deb, Depends from dpkg-shlibdeps
# with the C library's version raised to the one the program needs.
#
# dpkg-shlibdeps finds the version from the symbols that the program takes
# from the C library; a version that the program needs without a symbol
# (GLIBC_ABI_DT_RELR, of -z pack-relative-relocs) Debian 12's misses. So the
# version needs are read from the program itself, with readelf -V, and each
# one is given a glibc version; one that is not known stops the packaging.

# The glibc release that brought each version the program can need without
# a symbol; GLIBC_2.X is X's own.
set(glibc_abi_versions GLIBC_ABI_DT_RELR=2.36)

foreach(tool READELF OBJCOPY)
  if(NOT EXISTS "${CPACK_REVLIST_${tool}}")
    string(TOLOWER ${tool} name)
    message(FATAL_ERROR "${name} (binutils) is not installed: the packages' programs need it")
  endif()
endforeach()

# revlist_glibc_floor(PROGRAM VARIABLE): the oldest glibc that has every
# version PROGRAM needs from it; empty if it needs none.
function(revlist_glibc_floor program variable)
  execute_process(COMMAND ${CPACK_REVLIST_READELF} -V -W ${program}
    OUTPUT_VARIABLE versions RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "readelf -V -W ${program} failed: ${failed}")
  endif()
  string(REGEX REPLACE "^.*Version needs section" "" needs "${versions}")
  string(REGEX MATCHALL "Name: GLIBC_[A-Za-z0-9_.]+" names "${needs}")
  set(floor "")
  foreach(name ${names})
    string(REPLACE "Name: GLIBC_" "" version "${name}")
    if(NOT version MATCHES "^[0-9.]+$")
      set(abi_version "")
      foreach(known ${glibc_abi_versions})
        if(known MATCHES "^GLIBC_${version}=(.*)$")
          set(abi_version ${CMAKE_MATCH_1})
        endif()
      endforeach()
      if(NOT abi_version)
        message(FATAL_ERROR "${program} needs GLIBC_${version}, for which "
          "cmake/package-strip-and-depends.cmake knows no glibc version: add it there")
      endif()
      set(version ${abi_version})
    endif()
    if(version VERSION_GREATER floor)
      set(floor ${version})
    endif()
  endforeach()
  set(${variable} "${floor}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
set(programs "")
foreach(file ${files})
  if(NOT IS_SYMLINK "${file}")
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")  # \x7fELF
      list(APPEND programs "${file}")
    endif()
  endif()
endforeach()

foreach(program ${programs})
  execute_process(COMMAND ${CPACK_REVLIST_OBJCOPY} --remove-section=.comment ${program}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objcopy --remove-section=.comment ${program} failed: ${failed}")
  endif()
endforeach()

if(NOT CPACK_GENERATOR STREQUAL "DEB" OR NOT programs)
  return()
endif()

# dpkg-shlibdeps, run as cpack would run it (which this replaces). A build
# for another processor names the target's C library, unpacked with its
# control files, in CPACK_REVLIST_SHLIBDEPS_DIRS (cmake/package.cmake): it is
# looked for there first, and its own symbols file gives the versions.
if(CPACK_REVLIST_TARGET_LIBC AND NOT EXISTS "${CPACK_REVLIST_TARGET_LIBC}/DEBIAN/symbols")
  message(FATAL_ERROR "the target's libc6 is not in ${CPACK_REVLIST_TARGET_LIBC}, and the .deb's "
    "Depends come from it: build the target target_files first")
endif()
set(scratch "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(MAKE_DIRECTORY "${scratch}/debian")
file(WRITE "${scratch}/debian/control" "")
set(library_dirs "")
foreach(dir ${CPACK_REVLIST_SHLIBDEPS_DIRS})
  list(APPEND library_dirs "-l${dir}")
endforeach()
execute_process(COMMAND dpkg-shlibdeps ${library_dirs} -O ${programs} WORKING_DIRECTORY "${scratch}"
  OUTPUT_VARIABLE shlibdeps ERROR_VARIABLE errors RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${errors}")
endif()
string(REGEX REPLACE "^.*shlibs:Depends=" "" shlibdeps "${shlibdeps}")
string(STRIP "${shlibdeps}" shlibdeps)

set(floor "")
foreach(program ${programs})
  revlist_glibc_floor(${program} needed)
  if(needed VERSION_GREATER floor)
    set(floor ${needed})
  endif()
endforeach()

# The C library's package (libc6 on most architectures, libc6.1, libc0.1,
# libc0.3 on others) at that version or later.
string(REPLACE ", " ";" relations "${shlibdeps}")
set(depends "")
set(libc_named OFF)
foreach(relation ${relations})
  if(floor AND relation MATCHES "^(libc[0-9][0-9.]*)( \\(>= ([^)]+)\\))?$")
    set(libc_named ON)
    if(NOT CMAKE_MATCH_3 OR floor VERSION_GREATER CMAKE_MATCH_3)
      set(relation "${CMAKE_MATCH_1} (>= ${floor})")
    endif()
  endif()
  list(APPEND depends "${relation}")
endforeach()
if(floor AND NOT libc_named)
  message(FATAL_ERROR "the programs need glibc ${floor}, but dpkg-shlibdeps names no "
    "C library package: ${shlibdeps}")
endif()
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
