# The project's own code compiles without warnings: each target it defines
# calls revlist_set_warnings, and the configure step fails on one that does
# not. Code from elsewhere (GoogleTest, where the tests build it from its
# sources) keeps its own flags.
#
# Whether a warning stops the build is CMake's own switch,
# CMAKE_COMPILE_WARNING_AS_ERROR: the presets (and so CI) turn it on, a plain
# configure leaves it off, so that a distribution's rebuild with a newer
# compiler is not stopped by a warning that compiler adds, and
# `cmake --compile-no-warning-as-error` turns it off for one configure.
include_guard(GLOBAL)

# The warnings, written once: the targets' compiles and the tests' own
# compiler runs (tests/portability.cmake) take them from here.
if(MSVC)
  set(REVLIST_WARNING_FLAGS /W4 $<$<COMPILE_LANGUAGE:CXX>:/permissive->)
else()
  set(REVLIST_WARNING_FLAGS -Wall -Wextra -Wpedantic)
endif()

# revlist_set_warnings(TARGET...): the project's warnings on TARGET's sources.
function(revlist_set_warnings)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE ${REVLIST_WARNING_FLAGS})
    if(MSVC)
      # The C library's portable functions, not their _s variants.
      target_compile_definitions(${target} PRIVATE _CRT_SECURE_NO_WARNINGS)
    endif()
    set_property(TARGET ${target} PROPERTY REVLIST_WARNINGS ON)
  endforeach()
endfunction()

# revlist_project_targets(VARIABLE): every target defined in a directory of
# the project (not GoogleTest's, where the build adds it from elsewhere).
# Meant for a call deferred until every target is defined.
function(revlist_project_targets variable)
  set(directories ${PROJECT_SOURCE_DIR})
  set(found)
  while(directories)
    list(POP_FRONT directories directory)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
    string(FIND "${directory}/" "${PROJECT_SOURCE_DIR}/" at)
    if(at EQUAL 0)
      get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
      list(APPEND found ${targets})
    endif()
  endwhile()
  set(${variable} ${found} PARENT_SCOPE)
endfunction()

# Each library or executable of the project must have called
# revlist_set_warnings.
function(revlist_check_warnings)
  revlist_project_targets(targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(warned ${target} REVLIST_WARNINGS)
    if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$|^EXECUTABLE$" AND NOT warned)
      message(FATAL_ERROR "${target} is built without the project's warnings: "
        "call revlist_set_warnings(${target}) beside its definition")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL revlist_check_warnings)
