# How a test says it cannot run here, and the rule CI holds every test to.
# A test that cannot run says why, as a CTest skip. With
# REVLIST_REQUIRE_ALL_TESTS (ON by default under CI=true; tools/check sets it)
# nothing may skip: a tool that a test needs is a configure error, and a test
# that skips fails. GoogleTest's side of the rule is in skip_rules.cpp.
option(REVLIST_REQUIRE_ALL_TESTS
  "Make a missing test tool a configure error and every skipped test a failure (CI)" "$ENV{CI}")

# revlist_skip_test(NAME REASON): in place of tests that cannot run here, a
# test that CTest reports as skipped, with the reason in its output; under
# REVLIST_REQUIRE_ALL_TESTS a configure error instead.
function(revlist_skip_test name reason)
  if(reason STREQUAL "")
    message(FATAL_ERROR "revlist_skip_test(${name}) gives no reason")
  elseif(REVLIST_REQUIRE_ALL_TESTS)
    message(SEND_ERROR "The test ${name} cannot run: ${reason} (REVLIST_REQUIRE_ALL_TESTS is ON)")
  else()
    message(STATUS "Skipped test ${name}: ${reason}")
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "SKIPPED: ${reason}")
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^SKIPPED: ")
  endif()
endfunction()

# A test may also skip by what it prints (SKIP_REGULAR_EXPRESSION) or its exit
# status (SKIP_RETURN_CODE). Under REVLIST_REQUIRE_ALL_TESTS each such skip of
# this directory becomes a failure, once the directory has defined its tests.
function(revlist_fail_skips)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} SKIP_REGULAR_EXPRESSION skip)
    if(skip)
      set_property(TEST ${test} APPEND PROPERTY FAIL_REGULAR_EXPRESSION ${skip})
    endif()
    set_property(TEST ${test} PROPERTY SKIP_REGULAR_EXPRESSION)
    set_property(TEST ${test} PROPERTY SKIP_RETURN_CODE)
  endforeach()
endfunction()
if(REVLIST_REQUIRE_ALL_TESTS)
  cmake_language(DEFER CALL revlist_fail_skips)
endif()
