# Read by cpack once for each package it makes, with CPACK_GENERATOR set to
# that package's generator: what goes into it (cmake/install.cmake names the
# components), and the tools without which it would come out wrong.

# cpack's own source packages (make package_source) would pack the folder
# as it is, build tree and all: the source archive is made from the commit.
if(CPACK_INSTALLED_DIRECTORIES)
  message(FATAL_ERROR "make package_source makes no source archive: run tools/package "
    "source, which makes it from the commit's tracked files (git archive). cpack then says "
    "that it cannot initialize its generator: that is this stop")
endif()

set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL program debian)
  # Without them cpack would still write a .deb, with no Depends or for
  # another architecture.
  foreach(tool dpkg dpkg-shlibdeps)
    find_program(tool_path ${tool} NO_CACHE)
    if(NOT tool_path)
      message(FATAL_ERROR "${tool} is not installed; the .deb needs it "
        "(apt-get install dpkg-dev)")
    endif()
    unset(tool_path)
  endforeach()
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  # The component installs into the archive's folder itself, which so
  # gets an entry of its own.
  set(CPACK_COMPONENTS_ALL archive)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
