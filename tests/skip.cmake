# revlist_skip_test(NAME REASON): a test that CTest reports as skipped, with
# the reason in its output. In CI, where everything must run, it fails.
if(CMAKE_SCRIPT_MODE_FILE)
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "${REASON}; CI must run this test")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "SKIPPED: ${REASON}")
  return()
endif()

function(revlist_skip_test name reason)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DREASON=${reason} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED: ")
endfunction()
