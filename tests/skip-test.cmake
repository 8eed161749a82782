if("$ENV{CI}" STREQUAL "true")
  message(FATAL_ERROR "${REASON}; CI must run this test")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "SKIPPED: ${REASON}")
