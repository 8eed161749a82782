# The tree follows .clang-format, and the program's sources pass .clang-tidy.
find_program(CLANG_FORMAT_EXECUTABLE clang-format)
find_program(CLANG_TIDY_EXECUTABLE clang-tidy)

file(GLOB formatted_files CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
  ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h
  ${PROJECT_SOURCE_DIR}/bench/*.c ${PROJECT_SOURCE_DIR}/bench/*.cpp)
if(CLANG_FORMAT_EXECUTABLE)
  add_test(NAME lint.clang_format
    COMMAND ${CLANG_FORMAT_EXECUTABLE} --dry-run --Werror ${formatted_files})
else()
  revlist_skip_test(lint.clang_format "clang-format is not installed")
endif()

if(CLANG_TIDY_EXECUTABLE)
  add_test(NAME lint.clang_tidy
    COMMAND ${CLANG_TIDY_EXECUTABLE} -p ${CMAKE_BINARY_DIR} --quiet
      ${PROJECT_SOURCE_DIR}/src/revlist.cpp ${PROJECT_SOURCE_DIR}/src/console-posix.cpp
      ${PROJECT_SOURCE_DIR}/src/terminal.cpp ${PROJECT_SOURCE_DIR}/src/key.cpp
      ${PROJECT_SOURCE_DIR}/src/codeset.cpp ${PROJECT_SOURCE_DIR}/src/code_page.cpp)
  # clang-tidy exits 0 on warnings that are not errors; .clang-tidy makes
  # them all errors, and this catches any it prints all the same.
  set_tests_properties(lint.clang_tidy PROPERTIES FAIL_REGULAR_EXPRESSION "warning:|error:")
else()
  revlist_skip_test(lint.clang_tidy "clang-tidy is not installed")
endif()
