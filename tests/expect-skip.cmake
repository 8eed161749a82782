# Script mode: runs one GoogleTest case that is meant to skip here, and
# passes only if it skipped with the reason REASON: as a skip, or, where
# skip_rules.cpp fails every skip (REVLIST_REQUIRE_ALL_TESTS), as that
# failure. Its own output names the reason without GoogleTest's skip marker,
# so the run counts as a pass.
#   cmake -DTEST_BINARY=... -DFILTER=... -DREASON=... -P expect-skip.cmake
execute_process(COMMAND ${TEST_BINARY} --gtest_filter=${FILTER}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
string(FIND "${output}" ": Skipped\n${REASON}\n" reason_at)
string(FIND "${output}" "[  SKIPPED ] ${FILTER}" skipped_at)
string(FIND "${output}" "it skipped (${REASON}), and REVLIST_REQUIRE_ALL_TESTS is ON" failed_at)
if(reason_at EQUAL -1 OR NOT ((result EQUAL 0 AND skipped_at GREATER -1) OR failed_at GREATER -1))
  string(REPLACE "[  SKIPPED ]" "[  skipped ]" output "${output}")
  message(FATAL_ERROR "${FILTER} did not skip with \"${REASON}\" (status ${result}):\n${output}")
endif()
message(STATUS "${FILTER} skips, saying: ${REASON}")
