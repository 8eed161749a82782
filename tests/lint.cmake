# The tree follows .clang-format, and every source the build compiles passes
# .clang-tidy.
find_program(CLANG_FORMAT_EXECUTABLE clang-format)
find_program(CLANG_TIDY_EXECUTABLE clang-tidy)

# The format check reads the whole tree, so the native test build alone does it.
if(NOT CMAKE_CROSSCOMPILING)
  file(GLOB formatted_files CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
    ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h
    ${PROJECT_SOURCE_DIR}/tests/skip-rules/*.cpp
    ${PROJECT_SOURCE_DIR}/bench/*.c ${PROJECT_SOURCE_DIR}/bench/*.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/*.cpp ${PROJECT_SOURCE_DIR}/fuzz/*.h)
  if(CLANG_FORMAT_EXECUTABLE)
    add_test(NAME lint.clang_format
      COMMAND ${CLANG_FORMAT_EXECUTABLE} --dry-run --Werror ${formatted_files})
  else()
    revlist_skip_test(lint.clang_format "clang-format is not installed")
  endif()
endif()

# lint.clang_tidy.FILE for each source of the project that some target of
# this build compiles, found once every target is defined: a new source is
# checked without being named here. Sources from elsewhere (GoogleTest, where
# the build compiles it) are left alone.
function(revlist_tidy_tests)
  # The code as written: glibc's fortified wrappers (cmake/hardening.cmake)
  # are the C library's macros, not the project's.
  set(arguments -p ${CMAKE_BINARY_DIR} --quiet --extra-arg=-U_FORTIFY_SOURCE)
  if(CMAKE_CROSSCOMPILING AND MINGW)
    # clang reads the cross compiler's command lines as for its target, with
    # that compiler's C++ library, which it does not find by itself.
    list(APPEND arguments "--extra-arg=--target=${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32")
    foreach(directory ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
      if(directory MATCHES "/c\\+\\+(/|$)")
        list(APPEND arguments "--extra-arg=-isystem${directory}")
      endif()
    endforeach()
  endif()
  revlist_project_targets(targets)  # cmake/warnings.cmake
  set(sources)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(target_sources ${target} SOURCES)
    get_target_property(target_dir ${target} SOURCE_DIR)
    foreach(source ${target_sources})
      if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(c|cc|cpp)$")
        continue()
      endif()
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${target_dir})
      string(FIND "${source}" "${PROJECT_SOURCE_DIR}/" at)
      if(at EQUAL 0)
        list(APPEND sources ${source})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES sources)
  foreach(source ${sources})
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
    set(checks "")
    if(name MATCHES "_test\\.cpp$")
      # The test cases, GoogleTest's macros all through, without the static
      # analyser, which takes two thirds of the time there and looks
      # mostly at GoogleTest; the program, the harness and the fuzz targets
      # have it.
      set(checks "--checks=-clang-analyzer-*")
    endif()
    add_test(NAME lint.clang_tidy.${name}
      COMMAND ${CLANG_TIDY_EXECUTABLE} ${arguments} ${checks} ${source})
    # .clang-tidy makes every warning an error; this catches any it prints all the same.
    # COST: slow, so started among the first (package-tests.cmake).
    set_tests_properties(lint.clang_tidy.${name} PROPERTIES
      FAIL_REGULAR_EXPRESSION "warning:|error:" TIMEOUT 600 COST 20)
  endforeach()
endfunction()

if(CLANG_TIDY_EXECUTABLE)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL revlist_tidy_tests)
else()
  revlist_skip_test(lint.clang_tidy "clang-tidy is not installed")
endif()
