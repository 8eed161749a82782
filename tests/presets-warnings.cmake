# Script mode: each configure preset makes a warning of the project's an
# error, and only the preset does. A probe with one warning (an unused
# variable) is configured with each preset of a copy of CMakePresets.json,
# with the host's compiler (a cross preset's switch is the same CMake
# switch), and must fail to build, saying so; configured without a preset,
# as a distribution's rebuild is, it builds.
#   cmake -DSOURCE_DIR=... -DSCRATCH=... -P presets-warnings.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(COPY ${SOURCE_DIR}/CMakePresets.json DESTINATION ${SCRATCH})
# and the files it includes, where it includes any.
file(READ ${SOURCE_DIR}/CMakePresets.json presets_json)
string(JSON included ERROR_VARIABLE none LENGTH "${presets_json}" include)
if(NOT none AND included GREATER 0)
  math(EXPR last "${included} - 1")
  foreach(i RANGE ${last})
    string(JSON file GET "${presets_json}" include ${i})
    get_filename_component(folder ${SCRATCH}/${file} DIRECTORY)
    file(COPY ${SOURCE_DIR}/${file} DESTINATION ${folder})
  endforeach()
endif()
file(WRITE ${SCRATCH}/CMakeLists.txt "cmake_minimum_required(VERSION 3.20)
project(warning_probe LANGUAGES CXX)
include(${SOURCE_DIR}/cmake/warnings.cmake)
add_library(probe OBJECT probe.cpp)
revlist_set_warnings(probe)
")
file(WRITE ${SCRATCH}/probe.cpp "int probe() {\n  int unused = 0;\n  return 0;\n}\n")

# probe(NAME passes|fails CONFIGURE_ARGUMENT...): the probe configured so
# in SCRATCH/build/NAME builds, or fails on its warning.
function(probe name wanted)
  set(build ${SCRATCH}/build/${name})
  execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} -B ${build} -DCMAKE_TOOLCHAIN_FILE=
    WORKING_DIRECTORY ${SCRATCH} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(SEND_ERROR "${name}: the probe does not configure:\n${output}")
    return()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(FIND "${output}" "unused" warned)
  if(warned EQUAL -1)
    message(SEND_ERROR "${name}: the compiler did not warn of the unused variable:\n${output}")
  elseif(wanted STREQUAL "fails" AND result EQUAL 0)
    message(SEND_ERROR "${name}: the probe built through its warning:\n${output}")
  elseif(wanted STREQUAL "passes" AND NOT result EQUAL 0)
    message(SEND_ERROR "${name}: the probe did not build:\n${output}")
  else()
    message(STATUS "ok: ${name}: the warning ${wanted} the build")
  endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --list-presets
  WORKING_DIRECTORY ${SCRATCH} OUTPUT_VARIABLE presets)
string(REGEX MATCHALL "\n  \"[^\"]+\"" presets "${presets}")
if(NOT presets)
  message(FATAL_ERROR "cmake --list-presets named no configure preset in ${SOURCE_DIR}")
endif()
foreach(preset IN LISTS presets)
  string(REGEX REPLACE "[\n \"]" "" preset "${preset}")
  probe(${preset} fails --preset ${preset})
endforeach()
probe(without-preset passes -S ${SCRATCH})
