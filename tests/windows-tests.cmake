# The tests of the Windows build. Cross-built, they run under Wine in a
# Russian locale, which gives the ANSI code page 1251 and the OEM code page
# 866; built on Windows, they run as they are.
target_sources(to_oem_test PRIVATE to_oem_win32_test.cpp)

if(NOT CMAKE_CROSSCOMPILING)
  revlist_discover_tests(to_oem_test)
  return()
endif()
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  revlist_skip_test(wine "Wine is not installed: the Windows tests cannot run")
  return()
endif()
# Wine takes its code pages from the locale; without it, it falls back to
# 1252 and 437.
execute_process(COMMAND locale -a OUTPUT_VARIABLE locales ERROR_QUIET)
if(NOT locales MATCHES "(^|\n)ru_RU\.utf8(\n|$)")
  revlist_skip_test(wine "the locale ru_RU.UTF-8 is not installed (localedef -i ru_RU -f UTF-8 \
ru_RU.UTF-8 makes it): the Windows tests need its code pages")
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
set_tests_properties(wine.prefix transcript transcript.arguments
  PROPERTIES ENVIRONMENT "${wine_environment}")
set_tests_properties(transcript transcript.arguments PROPERTIES FIXTURES_REQUIRED wine)

revlist_discover_wine_tests(to_oem_test ENVIRONMENT ${wine_environment}
  PROPERTIES FIXTURES_REQUIRED wine)

# That a case failing beside one that skips, in a Windows test binary under
# Wine, makes tools/report fail; GoogleTest as this build made it.
if(TARGET gtest)
  string(REPLACE ";" "|" planted_environment "${wine_environment}")  # one argument
  add_test(NAME report.planted_faults
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/planted-faults.sh ${PROJECT_SOURCE_DIR}
      ${CMAKE_CURRENT_BINARY_DIR}/planted
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DGTEST_INCLUDE_DIR=${REVLIST_GTEST_SOURCE_DIR}/googletest/include
      -DGTEST_LIBRARY=$<TARGET_LINKER_FILE:gtest>
      -DGTEST_MAIN_LIBRARY=$<TARGET_LINKER_FILE:gtest_main>
      "-DREVLIST_WINE_ENVIRONMENT=${planted_environment}")
  set_tests_properties(report.planted_faults PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900)
endif()

find_program(MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump)
add_test(NAME imports
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/imports.sh ${MINGW_OBJDUMP} $<TARGET_FILE:revlist>)
