# What Windows reads from revlist.exe before it runs it and in its file
# properties: the oldest Windows it starts on, its version and copyright,
# and its manifest. The .rc holds the manifest as a resource, for MinGW's
# windres and for MSVC's rc alike; MSVC's linker then makes none of its own.

# The oldest Windows that has every function revlist.exe imports: Vista
# (6.0), for GetTickCount64, which the threads runtime of Debian 12's
# MinGW-w64 calls (Debian 13's does not, and needs no more than XP); every
# other import is in Windows XP. README.txt names it; the test
# windows_minimum works out from the imports of the built program that it
# is not too old.
set(REVLIST_WINDOWS_MINIMUM 6.0)
set(REVLIST_WINDOWS_MINIMUM_NAME "Windows Vista")

enable_language(RC)

string(REPLACE "." ";" minimum ${REVLIST_WINDOWS_MINIMUM})
list(GET minimum 0 minimum_major)
list(GET minimum 1 minimum_minor)

# FILEVERSION takes four numbers, where the project's version may have two.
set(REVLIST_VERSION_NUMBERS)
foreach(part MAJOR MINOR PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    list(APPEND REVLIST_VERSION_NUMBERS 0)
  else()
    list(APPEND REVLIST_VERSION_NUMBERS ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN REVLIST_VERSION_NUMBERS "," REVLIST_VERSION_NUMBERS)

file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE REVLIST_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
set(REVLIST_MANIFEST ${PROJECT_SOURCE_DIR}/src/revlist.manifest)
configure_file(${PROJECT_SOURCE_DIR}/src/revlist.rc.in ${CMAKE_BINARY_DIR}/revlist.rc @ONLY)
target_sources(revlist PRIVATE ${CMAKE_BINARY_DIR}/revlist.rc)
set_property(SOURCE ${CMAKE_BINARY_DIR}/revlist.rc APPEND PROPERTY OBJECT_DEPENDS
  ${REVLIST_MANIFEST})

# The minimum as the subsystem and system versions, which Windows checks
# before it runs the program; and the mark of a program that is aware of
# terminal servers, which MSVC's linker gives a console program by itself:
# without it, Windows makes a session on a terminal server look like a
# desktop of the program's own.
if(MSVC)
  target_link_options(revlist PRIVATE /MANIFEST:NO
    /SUBSYSTEM:CONSOLE,${minimum_major}.0${minimum_minor})
else()
  target_link_options(revlist PRIVATE
    -Wl,--major-subsystem-version,${minimum_major},--minor-subsystem-version,${minimum_minor}
    -Wl,--major-os-version,${minimum_major},--minor-os-version,${minimum_minor}
    -Wl,--tsaware)
endif()

# The project's version as the image's. CMake writes the target's VERSION
# there, 0.0 where it has none; but on a Linux or macOS host VERSION would
# also make revlist.exe a symbolic link to revlist.exe-1.0. There the flags
# go in as link items, which come after CMake's own.
if(CMAKE_HOST_WIN32)
  set_target_properties(revlist PROPERTIES
    VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
else()
  target_link_libraries(revlist PRIVATE
    -Wl,--major-image-version,${PROJECT_VERSION_MAJOR},--minor-image-version,${PROJECT_VERSION_MINOR})
endif()
