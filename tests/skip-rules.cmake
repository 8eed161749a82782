# Script mode: the rules for skips at work, on the test tree tests/skip-rules
# and on tools/check, and every test preset of the project failing a run
# that finds no tests.
#   cmake -DSOURCE_DIR=... -DSCRATCH=... -P skip-rules.cmake [CMAKE_ARGUMENT...]
# The arguments after the script go to each configure step of the tree.
set(arguments)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  math(EXPR before "${i} - 1")
  if(CMAKE_ARGV${before} STREQUAL "-P")
    math(EXPR first "${i} + 1")
  endif()
endforeach()
if(first LESS_EQUAL last)
  foreach(i RANGE ${first} ${last})
    list(APPEND arguments "${CMAKE_ARGV${i}}")
  endforeach()
endif()

set(tree ${SOURCE_DIR}/tests/skip-rules)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

# expect(NAME passes|fails TEXT COMMAND...): COMMAND passes or fails as
# wanted, and says TEXT; its output is kept in SCRATCH/NAME.log.
function(expect name wanted text)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result
    OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(WRITE ${SCRATCH}/${name}.log "${output}")
  if(result EQUAL 0)
    set(got passes)
  else()
    set(got fails)
  endif()
  string(FIND "${output}" "${text}" text_at)
  if(got STREQUAL wanted AND text_at GREATER -1)
    message(STATUS "ok: ${name} ${got}, saying \"${text}\"")
  else()
    message(SEND_ERROR "${name} ${got} (status ${result}); wanted it to ${wanted}, saying \"${text}\"; "
      "its output is in ${SCRATCH}/${name}.log")
  endif()
endfunction()

# test(BUILD NAME passes|fails TEXT): the test NAME of the tree built in
# SCRATCH/BUILD, run alone by CTest.
function(test build name wanted text)
  string(REPLACE "." "\\." pattern "${name}")
  expect(${build}.${name} ${wanted} "${text}" ${CMAKE_CTEST_COMMAND}
    --test-dir ${SCRATCH}/${build} --output-on-failure -R "^${pattern}$")
endfunction()

# What cannot run here is a skip, with its reason; a skip without a
# reason, and a binary that lists no tests, fail. (Under CI=true, tools/check
# fails each skip: below.)
expect(tree.configure passes "Skipped test rules.tool: skip-rules-tool is not installed"
  ${CMAKE_COMMAND} -E env CI=true ${CMAKE_COMMAND} -S ${tree} -B ${SCRATCH}/tree ${arguments})
expect(tree.build passes "" ${CMAKE_COMMAND} --build ${SCRATCH}/tree)
test(tree Rules.Passes passes "Passed")
foreach(name Rules.SkipsSayingWhy rules.tool rules.output)
  test(tree ${name} passes "***Skipped")
endforeach()
test(tree Rules.SkipsSilently fails "it skipped without saying why")
test(tree no_tests.lists_no_tests fails "***Failed")
expect(tree.configure_skip_without_reason fails "revlist_skip_test(rules.no_reason) gives no reason"
  ${CMAKE_COMMAND} -S ${tree} -B ${SCRATCH}/no-reason -DSKIP_RULES_NO_REASON=ON ${arguments})

# tools/check, in a tree of its own: CTest's counts of a run (a test that
# passes, one that fails, one that skips) in its closing line, and a preset
# whose compiler is missing a skip; under CI=true each skip a failure.
set(check_tree ${SCRATCH}/check)
file(COPY ${SOURCE_DIR}/tools/check DESTINATION ${check_tree}/tools)
file(WRITE ${check_tree}/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.20)
project(check NONE)
if(DEFINED CMAKE_CXX_COMPILER)
  enable_language(CXX)
endif()
enable_testing()
add_test(NAME passes COMMAND ${CMAKE_COMMAND} -E true)
add_test(NAME fails COMMAND ${CMAKE_COMMAND} -E false)
add_test(NAME skips COMMAND ${CMAKE_COMMAND} -E echo "SKIPPED: the reason")
set_tests_properties(skips PROPERTIES SKIP_REGULAR_EXPRESSION "^SKIPPED: ")
]=])
file(WRITE ${check_tree}/CMakePresets.json [=[
{"version": 6, "configurePresets": [
  {"name": "counts", "generator": "Unix Makefiles", "binaryDir": "${sourceDir}/build/counts"},
  {"name": "no-compiler", "generator": "Unix Makefiles", "binaryDir": "${sourceDir}/build/none",
   "cacheVariables": {"CMAKE_CXX_COMPILER": "no-such-c++"}}],
 "buildPresets": [{"name": "counts", "configurePreset": "counts"}],
 "testPresets": [{"name": "counts", "configurePreset": "counts"}]}
]=])
foreach(ci "" true)
  if(ci)
    set(counts "check: 1 passed, 2 failed, 0 skipped")
    set(compiler "check: 0 passed, 1 failed, 0 skipped")
    set(compiler_status fails)
  else()
    set(counts "check: 1 passed, 1 failed, 1 skipped")
    set(compiler "check: 0 passed, 0 failed, 1 skipped")
    set(compiler_status passes)
  endif()
  expect(check.counts.ci_${ci} fails "${counts}"
    ${CMAKE_COMMAND} -E env CI=${ci} ${check_tree}/tools/check counts)
  expect(check.missing_compiler.ci_${ci} ${compiler_status} "${compiler}"
    ${CMAKE_COMMAND} -E env CI=${ci} ${check_tree}/tools/check no-compiler)
endforeach()

# Each test preset of the project fails a run that finds no tests: run in a
# copy of the presets, whose build directories hold none.
set(presets_copy ${SCRATCH}/presets)
file(COPY ${SOURCE_DIR}/CMakePresets.json DESTINATION ${presets_copy})
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --list-presets
  WORKING_DIRECTORY ${presets_copy} OUTPUT_VARIABLE presets)
string(REGEX MATCHALL "\n  \"[^\"]+\"" presets "${presets}")
foreach(preset IN LISTS presets)
  string(REGEX REPLACE "[\n \"]" "" preset "${preset}")
  file(WRITE ${presets_copy}/build/${preset}/CTestTestfile.cmake "")
  expect(preset.${preset}.no_tests fails "No tests were found" ${CMAKE_COMMAND} -E chdir
    ${presets_copy} ${CMAKE_CTEST_COMMAND} --preset ${preset})
endforeach()
if(NOT presets)
  message(SEND_ERROR "ctest --list-presets named no test preset in ${SOURCE_DIR}")
endif()
