# The tests of the Windows build. Each GoogleTest case is a test of its own,
# so that a case that cannot run here is the only one skipped. Cross-built,
# they run under Wine, whose ANSI and OEM code pages follow the locale it
# runs in; built on Windows, they run with the system's.
target_sources(unit_test PRIVATE to_oem_win32_test.cpp)

if(CMAKE_CROSSCOMPILING)
  find_program(MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump)
  add_test(NAME imports
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/imports.sh ${MINGW_OBJDUMP} $<TARGET_FILE:revlist>)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    revlist_skip_test(wine "Wine, which runs the Windows tests here, is not installed")
    return()
  endif()
endif()

# The locales the tests run Wine in, and the OEM code page that each gives
# it, as iconv names it (the ANSI code pages are 1251, 1251, 1253 and 932).
set(wine_locales ru_RU uk_UA el_GR ja_JP)
set(oem_code_page_ru_RU CP866)
set(oem_code_page_uk_UA CP866)
set(oem_code_page_el_GR CP737)
set(oem_code_page_ja_JP CP932)

# A run under Wine: in the build's own prefix, made once before the tests
# that use it (wine.prefix), and in a locale. The prefix does not keep the
# locale: each run takes its code pages from LANG.
function(wine_environment variable locale)
  set(${variable}
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
    "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml="
    "LANG=${locale}.UTF-8"
    "LC_ALL="
    "LC_CTYPE="
    PARENT_SCOPE)
endfunction()

function(run_under_wine locale)
  if(CMAKE_CROSSCOMPILING)
    wine_environment(environment ${locale})
    set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT "${environment}" FIXTURES_REQUIRED wine)
  endif()
endfunction()

# The conversion into each system's code pages: the cases for one system
# run in its locale, the ones that hold everywhere run in each locale.
gtest_add_tests(TARGET unit_test SOURCES to_oem_win32_test.cpp code_page_test.cpp
  TEST_LIST system_cases)
set(locale_of_Greek el_GR)
set(locale_of_Japanese ja_JP)
foreach(case IN LISTS system_cases)
  string(REGEX MATCH "^[^.]+" suite ${case})
  if(DEFINED locale_of_${suite})
    run_under_wine(${locale_of_${suite}} ${case})
  else()
    run_under_wine(ru_RU ${case})
  endif()
endforeach()
set_tests_properties(${system_cases} PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")

if(NOT CMAKE_CROSSCOMPILING)
  gtest_add_tests(TARGET unit_test SOURCES to_oem_test.cpp)
  return()
endif()

foreach(locale ru_RU el_GR ja_JP)  # uk_UA takes the path that ru_RU does
  gtest_add_tests(TARGET unit_test SOURCES to_oem_test.cpp TEST_PREFIX ${locale}.
    TEST_LIST common_cases)
  run_under_wine(${locale} ${common_cases})
endforeach()

wine_environment(environment ru_RU)
add_test(NAME wine.prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
set_tests_properties(wine.prefix PROPERTIES
  ENVIRONMENT "${environment}" FIXTURES_SETUP wine TIMEOUT 600)

# wine_script_test(NAME LOCALE SCRIPT ARGUMENT...): a script of this
# directory, run under Wine in LOCALE; a "SKIPPED: " line makes it a skip.
# wine_console_test: the same for a script that takes tmux, which gives
# Wine's console a terminal, as its first argument.
function(wine_script_test name locale script)
  add_test(NAME ${name} COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${ARGN})
  run_under_wine(${locale} ${name})
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^SKIPPED: ")
endfunction()

find_program(TMUX_EXECUTABLE tmux)
function(wine_console_test name locale script)
  if(TMUX_EXECUTABLE)
    wine_script_test(${name} ${locale} ${script} ${TMUX_EXECUTABLE} ${ARGN})
  else()
    revlist_skip_test(${name} "tmux, which gives Wine's console a terminal, is not installed")
  endif()
endfunction()

# The program end to end: redirected, in each locale; in a console on a
# terminal, for three kinds of system; and with output that cannot be
# written, its error line on a console or redirected.
set(wine_run ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:revlist>)
set(transcript ${CMAKE_CURRENT_SOURCE_DIR}/transcript.txt)
foreach(locale IN LISTS wine_locales)
  wine_script_test(${locale}.transcript ${locale} wine-transcript.sh
    ${wine_run} ${transcript} ${oem_code_page_${locale}})
endforeach()
wine_script_test(ru_RU.transcript.arguments ru_RU wine-transcript.sh
  ${wine_run} ${transcript} CP866 --help -x "two words")

foreach(locale ru_RU el_GR ja_JP)
  wine_console_test(${locale}.console ${locale} wine-console.sh ${wine_run} ${transcript})
endforeach()

# The error line on a console, in two OEM code pages (Wine's reason for a
# full disk is in English in el_GR).
foreach(locale ru_RU ja_JP)
  wine_console_test(${locale}.console.write_failure ${locale} wine-console-failure.sh
    ${wine_run} ${oem_code_page_${locale}})
endforeach()

foreach(output full closed)
  wine_script_test(write_failure.${output} ru_RU wine-write-failure.sh ${wine_run} ${output})
endforeach()

# That a case failing beside one that skips, in a Windows test binary under
# Wine, makes tools/report fail; GoogleTest as this build made it.
if(TARGET gtest)
  wine_environment(environment ru_RU)
  string(REPLACE ";" "|" planted_environment "${environment}")  # one argument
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
