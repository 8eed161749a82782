# Stand-ins, on this machine, for the POSIX systems it is not (macOS and the
# BSDs): a poll that does not support terminals, the sources compiled with
# only what POSIX promises, and a system without /dev/full.

# poll(2) answering POLLNVAL for every terminal, as macOS does.
revlist_add_preload(poll_without_terminals POLL_WITHOUT_TERMINALS_PATH)

# The project's warnings (cmake/warnings.cmake), errors where the build's are;
# the standard asked for (tests/CMakeLists.txt). Chosen here rather than by
# a generator expression, whose empty value CMake 3.31 keeps as an argument.
set(warnings ${REVLIST_WARNING_FLAGS})
if(CMAKE_COMPILE_WARNING_AS_ERROR)
  list(APPEND warnings -Werror)
endif()

# The rest compile the sources and run the tests as the native build does,
# for other systems: a cross build adds nothing to them.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

# src/ with no GNU extensions, by each compiler this machine has: what a
# system with POSIX.1-2008 alone offers.
set(posix_sources revlist.cpp console-posix.cpp codeset.cpp key.cpp terminal_session.cpp raw_mode.cpp
  code_page.cpp)
find_program(REVLIST_GXX g++)
find_program(REVLIST_CLANGXX clang++)
foreach(compiler GXX CLANGXX)
  string(TOLOWER ${compiler} name)
  if(NOT REVLIST_${compiler})
    revlist_skip_test(portability.posix_only.${name} "${name} is not installed")
    continue()
  endif()
  foreach(source ${posix_sources})
    add_test(NAME portability.posix_only.${name}.${source}
      COMMAND ${REVLIST_${compiler}} ${asked} -fsyntax-only ${warnings}
        -U_GNU_SOURCE -D_POSIX_C_SOURCE=200809L -I${PROJECT_SOURCE_DIR}/src
        ${PROJECT_SOURCE_DIR}/src/${source}
      COMMAND_EXPAND_LISTS)
  endforeach()
endforeach()

# The sources that name signals, with the real-time and Linux-only ones
# undefined, as on macOS and the BSDs.
# By the build's compiler with the build's flags (its C++ library, say).
set(gtest_includes "$<TARGET_PROPERTY:GTest::gtest,INTERFACE_INCLUDE_DIRECTORIES>")
separate_arguments(cxx_flags NATIVE_COMMAND "${CMAKE_CXX_FLAGS}")
foreach(source src/terminal_session.cpp tests/terminal_test.cpp tests/pty_session.cpp
    tests/child_process.cpp)
  get_filename_component(name ${source} NAME)
  add_test(NAME portability.without_linux_signals.${name}
    COMMAND ${CMAKE_CXX_COMPILER} ${cxx_flags} ${asked} -fsyntax-only ${warnings}
      -include ${CMAKE_CURRENT_SOURCE_DIR}/without_linux_signals.h
      -I${PROJECT_SOURCE_DIR}/src -I${CMAKE_CURRENT_SOURCE_DIR}
      "$<$<BOOL:${gtest_includes}>:-I$<JOIN:${gtest_includes},;-I>>"
      -DREVLIST_PATH="revlist" -DTRANSCRIPT_PATH="transcript.txt"
      -DPOLL_WITHOUT_TERMINALS_PATH="poll.so" -DTERMINAL_FAULTS_PATH="faults.so"
      ${PROJECT_SOURCE_DIR}/${source}
    COMMAND_EXPAND_LISTS)
endforeach()

# A system without /dev/full: the full-disk case skips, and says why.
add_test(NAME portability.without_dev_full
  COMMAND ${CMAKE_COMMAND} -DTEST_BINARY=$<TARGET_FILE:transcript_test>
    -DFILTER=Transcript.FullDiskIsReportedAfterTheWait
    "-DREASON=no /nonexistent/full to stand for a full disk"
    -P ${CMAKE_CURRENT_SOURCE_DIR}/expect-skip.cmake)
set_tests_properties(portability.without_dev_full PROPERTIES
  ENVIRONMENT "REVLIST_TEST_FULL_DEVICE=/nonexistent/full")
