# The tests of the Windows build. Cross-built, they run under Wine in a
# Russian locale, which gives the ANSI code page 1251 and the OEM code page
# 866; built on Windows, they run as they are.
target_sources(to_oem_test PRIVATE to_oem_win32_test.cpp)
add_test(NAME to_oem_test COMMAND to_oem_test)
set_tests_properties(to_oem_test PROPERTIES SKIP_REGULAR_EXPRESSION "${skipped_gtest}")

if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

# A Wine prefix of the build's own, made once before the tests that use it.
set(wine_environment
  "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
  "WINEDEBUG=-all"
  "WINEDLLOVERRIDES=mscoree,mshtml="
  "LANG=ru_RU.UTF-8"
  "LC_ALL=")
add_test(NAME wine.prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 600)

add_test(NAME transcript
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/wine-transcript.sh
    ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:revlist> ${CMAKE_CURRENT_SOURCE_DIR}/transcript.txt)
add_test(NAME transcript.arguments
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/wine-transcript.sh
    ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:revlist> ${CMAKE_CURRENT_SOURCE_DIR}/transcript.txt
    --help -x "two words")
set_tests_properties(wine.prefix to_oem_test transcript transcript.arguments
  PROPERTIES ENVIRONMENT "${wine_environment}")
set_tests_properties(to_oem_test transcript transcript.arguments PROPERTIES FIXTURES_REQUIRED wine)

find_program(MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump)
add_test(NAME imports
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/imports.sh ${MINGW_OBJDUMP} $<TARGET_FILE:revlist>)
