# Run by cpack on what it installed, before it packs it, for each program
# (ELF file) there: its .comment section (the compilers' names and versions,
# which no run reads) removed; the oldest glibc it runs on read from it
# (readelf -V), which the .tar.gz's README says; and for the .deb, Depends
# from dpkg-shlibdeps with the C library's version raised to that glibc.
# That floor is made here alone, from the program as it is packed.

foreach(tool READELF OBJCOPY)
  if(NOT EXISTS "${CPACK_REVLIST_${tool}}")
    string(TOLOWER ${tool} name)
    message(FATAL_ERROR "${name} (binutils) is not installed: the packages' programs need it")
  endif()
endforeach()

# revlist_glibc_floor(PROGRAM VARIABLE): the oldest glibc that has every
# version PROGRAM needs from it (GLIBC_2.X is glibc 2.X's); empty if it needs
# none. A version that is not a release's (GLIBC_ABI_DT_RELR, of
# -z pack-relative-relocs) stops the packaging: dpkg-shlibdeps would miss it.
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
      message(FATAL_ERROR "${program} needs GLIBC_${version}, which is no glibc release's "
        "version: its floor cannot be said")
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

if(NOT programs)
  return()
endif()
set(floor "")
foreach(program ${programs})
  revlist_glibc_floor(${program} needed)
  if(needed VERSION_GREATER floor)
    set(floor ${needed})
  endif()
endforeach()

# The .tar.gz's README (cmake/archive-readme.txt) says it.
if(CPACK_GENERATOR STREQUAL "TGZ")
  if(NOT floor)
    message(FATAL_ERROR "the programs need no glibc version: the README cannot say which they need")
  endif()
  set(readmes ${files})
  list(FILTER readmes INCLUDE REGEX "/README$")
  foreach(readme ${readmes})
    file(READ "${readme}" text)
    string(REPLACE "@REVLIST_GLIBC_FLOOR@" "${floor}" text "${text}")
    file(WRITE "${readme}" "${text}")
  endforeach()
endif()

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# dpkg-shlibdeps, run as cpack would run it (which this replaces). A build
# for another processor names the target's C library, unpacked with its
# control files, in CPACK_REVLIST_SHLIBDEPS_DIRS (cmake/package.cmake): it is
# looked for there first, and its own symbols file gives the versions.
# A build without its tests has not fetched it yet (cmake/target-root.cmake).
if(CPACK_REVLIST_TARGET_LIBC AND NOT EXISTS "${CPACK_REVLIST_TARGET_LIBC}/DEBIAN/symbols")
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${CPACK_REVLIST_BINARY_DIR}"
    --target target_files RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the target's libc6, whose symbols give the .deb's Depends, could not be "
      "fetched into ${CPACK_REVLIST_TARGET_LIBC} (above)")
  endif()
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
