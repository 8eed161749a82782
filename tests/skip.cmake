# How a test says it cannot run here: as a CTest skip, with its reason.
# That nothing skips under CI has one enforcer, tools/check, which counts
# each skip of a run under CI=true as a failure. Here, that a skip says why:
# revlist_skip_test takes a reason, a script prints "SKIPPED: reason", and
# GoogleTest's side is skip_rules.cpp.

# revlist_skip_test(NAME REASON): in place of tests that cannot run here, a
# test that CTest reports as skipped, with the reason in its output and in
# the configure step's.
function(revlist_skip_test name reason)
  if(reason STREQUAL "")
    message(FATAL_ERROR "revlist_skip_test(${name}) gives no reason")
  endif()
  message(STATUS "Skipped test ${name}: ${reason}")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "SKIPPED: ${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^SKIPPED: ")
endfunction()
