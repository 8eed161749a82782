# GoogleTest binaries as CTest tests: each case a test of its own, held to
# the rules for skips (skip.cmake), and a binary that lists none a failure.
include(GoogleTest)

add_library(revlist_skip_rules OBJECT ${CMAKE_CURRENT_LIST_DIR}/skip_rules.cpp)
target_link_libraries(revlist_skip_rules PRIVATE GTest::gtest)
revlist_set_warnings(revlist_skip_rules)

# revlist_discover_tests(TARGET [TEST_PREFIX P] [gtest_discover_tests options]
#                        [PROPERTIES ...]):
# each case of a GoogleTest binary as a CTest test of its own, so that a case
# that fails is never hidden by one that skips (GTEST_SKIP). A binary that
# lists no cases at all gets a failing test, TARGET.lists_no_tests.
function(revlist_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX" "PROPERTIES")
  target_link_libraries(${target} PRIVATE revlist_skip_rules)
  string(MAKE_C_IDENTIFIER "${target}_${arg_TEST_PREFIX}cases" cases)
  gtest_discover_tests(${target} TEST_PREFIX "${arg_TEST_PREFIX}" TEST_LIST ${cases}
    ${arg_UNPARSED_ARGUMENTS}
    PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" ${arg_PROPERTIES})
  # Read by CTest after the discovered tests, which set ${cases}.
  set(guard "${CMAKE_CURRENT_BINARY_DIR}/${cases}_none.cmake")
  file(WRITE "${guard}"
    "if(NOT ${cases})\n"
    "  add_test([==[${arg_TEST_PREFIX}${target}.lists_no_tests]==] [==[${CMAKE_COMMAND}]==] -E false)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${guard}")
endfunction()

# revlist_discover_wine_tests(TARGET ENVIRONMENT VARIABLE=VALUE... [options
#                             as for revlist_discover_tests]):
# the same for a cross-built binary, whose cases are listed when the tests
# start (so that the build needs no Wine), and listed and run under Wine with
# the environment given.
function(revlist_discover_wine_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ENVIRONMENT;PROPERTIES")
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env ${arg_ENVIRONMENT} ${CMAKE_CROSSCOMPILING_EMULATOR})
  revlist_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 600
    ${arg_UNPARSED_ARGUMENTS} PROPERTIES ${arg_PROPERTIES})
endfunction()
