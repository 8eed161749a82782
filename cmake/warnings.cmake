# The project's own code compiles without warnings: each target it defines
# calls revlist_set_warnings, and the configure step fails on one that does
# not. Code from elsewhere (GoogleTest, where the tests build it from its
# sources) keeps its own flags.
include_guard(GLOBAL)

# revlist_set_warnings(TARGET...): warnings as errors on TARGET's sources.
function(revlist_set_warnings)
  foreach(target ${ARGN})
    if(MSVC)
      target_compile_options(${target} PRIVATE /W4 /WX $<$<COMPILE_LANGUAGE:CXX>:/permissive->)
      # The C library's portable functions, not their _s variants.
      target_compile_definitions(${target} PRIVATE _CRT_SECURE_NO_WARNINGS)
    else()
      target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
    endif()
    set_property(TARGET ${target} PROPERTY REVLIST_WARNINGS ON)
  endforeach()
endfunction()

# Run in the project's top directory once every target is defined: each
# library or executable whose directory lies in the project must have called
# revlist_set_warnings.
function(revlist_check_warnings)
  set(directories ${CMAKE_CURRENT_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories directory)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
    string(FIND "${directory}/" "${CMAKE_CURRENT_SOURCE_DIR}/" at)
    if(NOT at EQUAL 0)
      continue()
    endif()
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      get_target_property(warned ${target} REVLIST_WARNINGS)
      if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$|^EXECUTABLE$" AND NOT warned)
        message(FATAL_ERROR "${target} is built without the project's warnings: "
          "call revlist_set_warnings(${target}) beside its definition")
      endif()
    endforeach()
  endwhile()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL revlist_check_warnings)
