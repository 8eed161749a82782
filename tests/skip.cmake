# How tests say that they did not run. A skip is always reported with its
# reason; tools/report prints it and counts it.

# Script mode: the command of a test made by revlist_skip_test.
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "SKIPPED: ${REASON}")
  return()
endif()

# revlist_skip_test(NAME REASON): a test that CTest reports as skipped, with
# the reason in its output, in place of tests that cannot run here.
function(revlist_skip_test name reason)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DREASON=${reason} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^SKIPPED: ")
endfunction()
