# Script mode: runs one GoogleTest case that is meant to skip here, and
# passes only if it skipped with the reason REASON. Its own output names the
# reason without GoogleTest's skip marker, so the run counts as a pass.
#   cmake -DTEST_BINARY=... -DFILTER=... -DREASON=... -P expect-skip.cmake
execute_process(COMMAND ${TEST_BINARY} --gtest_filter=${FILTER}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
string(FIND "${output}" ": Skipped\n${REASON}\n" reason_at)
string(FIND "${output}" "[  SKIPPED ] ${FILTER}" skipped_at)
if(reason_at EQUAL -1 OR NOT result EQUAL 0 OR skipped_at EQUAL -1)
  string(REPLACE "[  SKIPPED ]" "[  skipped ]" output "${output}")
  message(FATAL_ERROR "${FILTER} did not skip with \"${REASON}\" (status ${result}):\n${output}")
endif()
message(STATUS "${FILTER} skips, saying: ${REASON}")
