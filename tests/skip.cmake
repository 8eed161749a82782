# revlist_skip_test(NAME REASON): a test that CTest reports as skipped, with
# the reason in its output; in CI, where everything must run, it fails.
function(revlist_skip_test name reason)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND}
    -DREASON=${reason} -P ${PROJECT_SOURCE_DIR}/tests/skip-test.cmake)
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^SKIPPED: ")
endfunction()
