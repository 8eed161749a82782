# The tests of the Windows build. Each GoogleTest case is a test of its own,
# so that a case that cannot run here is the only one skipped. Cross-built,
# they run under Wine, whose ANSI and OEM code pages follow the locale it
# runs in; built on Windows, they run with the system's.
target_sources(unit_test PRIVATE to_oem_win32_test.cpp)

# revlist.exe started as other programs start it, and its version as they
# read it (tests/launcher.cpp).
add_executable(launcher launcher.cpp)
target_link_libraries(launcher PRIVATE version)
if(MINGW)
  target_link_options(launcher PRIVATE -municode)  # wmain
endif()
revlist_set_warnings(launcher)

if(CMAKE_CROSSCOMPILING)
  find_program(MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump)
  add_test(NAME imports
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/imports.sh ${MINGW_OBJDUMP} $<TARGET_FILE:revlist>)
  # What Windows reads from the headers and the resources (cmake/windows-exe.cmake):
  # the oldest Windows it starts on, as its imports decide it; the image's
  # version, the resources and the manifest.
  add_test(NAME windows_minimum COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows-minimum.sh
    ${CMAKE_CXX_COMPILER} ${MINGW_OBJDUMP} $<TARGET_FILE:revlist>)
  set(exe_properties sh ${CMAKE_CURRENT_SOURCE_DIR}/exe-properties.sh ${MINGW_OBJDUMP})
  add_test(NAME exe_properties COMMAND ${exe_properties} $<TARGET_FILE:revlist>
    ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    revlist_skip_test(wine "Wine, which runs the Windows tests here, is not installed")
    return()
  endif()
endif()

if(NOT CMAKE_CROSSCOMPILING)
  # On Windows itself each case runs with the system's code pages; those
  # written for another system's skip, and say so.
  revlist_discover_tests(unit_test)
  return()
endif()

# The locales the tests run Wine in, and the OEM code page that each gives
# it, as iconv names it (the ANSI code pages are 1251, 1251, 1253, 932 and,
# for a Western system, 1252).
set(wine_locales ru_RU uk_UA el_GR ja_JP C)
set(oem_code_page_ru_RU CP866)
set(oem_code_page_uk_UA CP866)
set(oem_code_page_el_GR CP737)
set(oem_code_page_ja_JP CP932)
set(oem_code_page_C CP437)

# A run under Wine: in the build's own prefix, made once before the tests
# that use it (wine.prefix), and in a locale. The prefix does not keep the
# locale: each run takes its code pages from LANG, which a test sets.
set(wine_prefix_environment
  "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
  "WINEDEBUG=-all"
  "WINEDLLOVERRIDES=mscoree,mshtml="
  "LC_ALL="
  "LC_CTYPE=")

function(wine_environment variable locale)
  set(${variable} ${wine_prefix_environment} "LANG=${locale}.UTF-8" PARENT_SCOPE)
endfunction()

function(run_under_wine locale)
  wine_environment(environment ${locale})
  set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT "${environment}" FIXTURES_REQUIRED wine)
endfunction()

add_test(NAME wine.prefix COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/wine-prefix.sh
  ${CMAKE_CROSSCOMPILING_EMULATOR} ${CMAKE_CURRENT_BINARY_DIR}/wineboot.log)
set_tests_properties(wine.prefix PROPERTIES
  ENVIRONMENT "${wine_prefix_environment};LANG=ru_RU.UTF-8" FIXTURES_SETUP wine TIMEOUT 600)

# wine_unit_tests(LOCALE FILTER): the cases of unit_test that the
# GoogleTest filter FILTER selects, listed and run under Wine in LOCALE,
# each a test LOCALE.SUITE.CASE; the skip rules' test tree registers its
# cases the same way. The locale is set as a change to each test's
# environment: the word ENVIRONMENT would end the function's PROPERTIES.
function(wine_unit_tests locale filter)
  revlist_discover_wine_tests(unit_test TEST_PREFIX ${locale}. TEST_FILTER ${filter}
    ENVIRONMENT ${wine_prefix_environment}
    PROPERTIES ENVIRONMENT_MODIFICATION LANG=set:${locale}.UTF-8 FIXTURES_REQUIRED wine)
endfunction()

# The cases for one system run in the locale that gives Wine its code
# pages; the ones that hold on every system run in each (uk_UA takes the
# path that ru_RU does), and ru_RU takes every case not named for another.
if(CMAKE_VERSION VERSION_LESS 3.22)
  revlist_skip_test(wine.unit_tests "CMake ${CMAKE_VERSION} cannot filter the cases that \
GoogleTest lists (TEST_FILTER, from CMake 3.22): the Windows unit tests are not run")
else()
  wine_unit_tests(el_GR "ToOem.*:Greek.*")
  wine_unit_tests(ja_JP "ToOem.*:Japanese.*")
  wine_unit_tests(ru_RU "-Greek.*:Japanese.*")
endif()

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

# The program end to end: redirected to a file in each locale, and to a
# pipe; in a console on a terminal, for three kinds of system; from cmd.exe;
# and with output that cannot be written, its error line on a console or
# redirected.
set(wine_run ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:revlist>)
set(transcript ${CMAKE_CURRENT_SOURCE_DIR}/transcript.txt)
foreach(locale IN LISTS wine_locales)
  wine_script_test(${locale}.transcript ${locale} wine-transcript.sh
    ${wine_run} ${transcript} ${oem_code_page_${locale}} file)
endforeach()
foreach(locale ru_RU C)
  wine_script_test(${locale}.transcript.pipe ${locale} wine-transcript.sh
    ${wine_run} ${transcript} ${oem_code_page_${locale}} pipe)
endforeach()
wine_script_test(ru_RU.transcript.arguments ru_RU wine-transcript.sh
  ${wine_run} ${transcript} CP866 file --help -x "two words")

foreach(locale ru_RU el_GR ja_JP)
  wine_console_test(${locale}.console ${locale} wine-console.sh ${wine_run} ${transcript})
endforeach()

# cmd.exe in Wine's console: a paste while revlist.exe waits, and a command
# typed after a pause; `> CON` on a Western system, whose OEM code page
# lacks the labels' letters, and on a Russian one set to UTF-8 or to its
# ANSI code page with chcp, where the OEM bytes would read as others; `> NUL`; `< NUL`, which waits
# for a key from the console all the same; `2> CON` set to UTF-8;
# and `> out.txt` after chcp (to the ANSI code page, 1251, too), which
# leaves redirected output in the OEM code page.
set(wine_cmd ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:revlist> ${transcript})
wine_console_test(ru_RU.cmd.paste ru_RU wine-cmd.sh ${wine_cmd} paste)
wine_console_test(ru_RU.cmd.pause ru_RU wine-cmd.sh ${wine_cmd} pause)
wine_console_test(C.cmd.con C wine-cmd.sh ${wine_cmd} con)
wine_console_test(ru_RU.cmd.con ru_RU wine-cmd.sh ${wine_cmd} con 65001)
wine_console_test(ru_RU.cmd.con.1251 ru_RU wine-cmd.sh ${wine_cmd} con 1251)
wine_console_test(C.cmd.nul C wine-cmd.sh ${wine_cmd} nul)
wine_console_test(ru_RU.cmd.input ru_RU wine-cmd.sh ${wine_cmd} input)
wine_console_test(ru_RU.cmd.error ru_RU wine-cmd.sh ${wine_cmd} error CP866)
foreach(code_page 65001 1252 1251)
  wine_console_test(ru_RU.cmd.file.${code_page} ru_RU wine-cmd.sh ${wine_cmd} file ${code_page} CP866)
endforeach()
wine_console_test(C.cmd.file.866 C wine-cmd.sh ${wine_cmd} file 866 CP437)

# Where no key can come, the wait ends by itself: in a console without a
# window, as a launcher that hides it starts revlist.exe, and with no console
# at all. A console without a window that standard input reads can still
# take a key, from the program that made it; and Ctrl-C from the parent
# while revlist.exe waits leaves the console's input mode as it was.
foreach(start no-window no-console)
  wine_script_test(ru_RU.transcript.${start} ru_RU wine-transcript.sh
    ${wine_run} ${transcript} CP866 ${start} $<TARGET_FILE:launcher>)
endforeach()
add_test(NAME ru_RU.console.hidden COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR}
  $<TARGET_FILE:launcher> hidden-console $<TARGET_FILE:revlist>)
run_under_wine(ru_RU ru_RU.console.hidden)

# The records of one key, each of them taken, none left for the next
# program: a character composed with Alt and the keypad at typing pace, one
# beyond the BMP whose halves come apart; records that are no key, which
# leave revlist.exe waiting; and a key pressed that is never let go, or half
# a character whose other half never comes, which end the run all the same.
foreach(scenario alt-keypad surrogates not-keys press-only half-only)
  add_test(NAME ru_RU.console.records.${scenario} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR}
    $<TARGET_FILE:launcher> records $<TARGET_FILE:revlist> ${scenario})
  run_under_wine(ru_RU ru_RU.console.records.${scenario})
endforeach()
wine_console_test(ru_RU.console.ctrl_c ru_RU wine-ctrl-c.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
  $<TARGET_FILE:launcher> $<TARGET_FILE:revlist> ${transcript})

# A console of its own whose window is hidden (CREATE_NEW_CONSOLE, SW_HIDE),
# standard input NUL: no key can come, and the wait ends by itself. Wine
# gives such a console a window only on an X display, which xvfb-run makes.
# Asked to hide its window in a console that another process shares, on a
# terminal, revlist.exe waits: keys reach that console.
find_program(XVFB_RUN_EXECUTABLE xvfb-run)
if(XVFB_RUN_EXECUTABLE)
  wine_script_test(ru_RU.console.hidden_window ru_RU wine-launcher.sh ${XVFB_RUN_EXECUTABLE}
    ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:launcher> hidden-window $<TARGET_FILE:revlist>)
else()
  revlist_skip_test(ru_RU.console.hidden_window
    "xvfb-run (xvfb), which gives Wine's consoles a window, is not installed")
endif()
wine_console_test(ru_RU.console.hidden_shared_window ru_RU wine-launcher.sh
  ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:launcher> hidden-shared-window
  $<TARGET_FILE:revlist>)

# The version of the revlist.exe that package.zip unpacks, in its header
# and its version resource as GetFileVersionInfo reads it: the version that
# the zip shows its user (tests/exe-version.sh), not the build's variable.
if(TEST package.zip)  # else a skip
  add_test(NAME package.zip.version COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/exe-version.sh
    ${MINGW_OBJDUMP} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:launcher>
    ${CMAKE_CURRENT_BINARY_DIR}/package-zip/unpacked
    "FileDescription=${PROJECT_DESCRIPTION}" ProductName=${PROJECT_NAME}
    "LegalCopyright=${REVLIST_COPYRIGHT}" OriginalFilename=$<TARGET_FILE_NAME:revlist>)
  run_under_wine(C package.zip.version)
  set_tests_properties(package.zip PROPERTIES FIXTURES_SETUP zip)
  set_property(TEST package.zip.version APPEND PROPERTY FIXTURES_REQUIRED zip)
endif()

# The error line on a console, in two OEM code pages (Wine's reason for a
# full disk is in English in el_GR).
foreach(locale ru_RU ja_JP)
  wine_console_test(${locale}.console.write_failure ${locale} wine-console-failure.sh
    ${wine_run} ${oem_code_page_${locale}})
endforeach()

foreach(output full closed)
  wine_script_test(write_failure.${output} ru_RU wine-write-failure.sh ${wine_run} ${output})
endforeach()
wine_script_test(write_failure.takes_nothing ru_RU wine-write-failure.sh ${wine_run}
  takes-nothing $<TARGET_FILE:launcher>)

# The rules for skips at work on a Windows build of their test tree, under
# Wine; GoogleTest as this build made it.
if(TARGET gtest)
  string(REPLACE ";" "|" skip_rules_environment "${wine_prefix_environment}")  # one argument
  add_test(NAME skip_rules
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
      -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/skip-rules -P ${CMAKE_CURRENT_SOURCE_DIR}/skip-rules.cmake
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DGTEST_INCLUDE_DIR=${REVLIST_GTEST_SOURCE_DIR}/googletest/include
      -DGTEST_LIBRARY=$<TARGET_LINKER_FILE:gtest>
      -DGTEST_MAIN_LIBRARY=$<TARGET_LINKER_FILE:gtest_main>
      "-DREVLIST_WINE_ENVIRONMENT=${skip_rules_environment}" -DREVLIST_WINE_LOCALE=ru_RU)
  set_tests_properties(skip_rules PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900)
endif()
