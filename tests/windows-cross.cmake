# On a POSIX host: cross-build revlist.exe with MinGW-w64 in a tree of its own
# and run its tests there, under Wine.
find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix)  # the toolchain file's compiler
find_program(WINE_EXECUTABLE wine)
if(NOT MINGW_CXX)
  revlist_skip_test(windows "the MinGW-w64 cross compiler x86_64-w64-mingw32-g++-posix is not installed")
elseif(NOT WINE_EXECUTABLE)
  revlist_skip_test(windows "Wine is not installed")
else()
  add_test(NAME windows
    COMMAND ${CMAKE_CTEST_COMMAND}
      --build-and-test ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/windows-cross
      --build-generator ${CMAKE_GENERATOR}
      --build-options
        -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
        -DCMAKE_BUILD_TYPE=Release
      --test-command ${CMAKE_CTEST_COMMAND} --output-on-failure)
  set_tests_properties(windows PROPERTIES TIMEOUT 1800)
endif()
