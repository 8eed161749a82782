# cpack makes this build's packages into a scratch directory; each test
# installs or unpacks one and runs the program it holds.
set(package_script ${CMAKE_CURRENT_SOURCE_DIR}/package.sh)
set(package_config ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
if(WIN32)
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    revlist_skip_test(package.zip "Wine is not installed")
  else()
    add_test(NAME package.zip
      COMMAND sh ${package_script} zip ${CMAKE_CPACK_COMMAND} ${package_config}
        ${CMAKE_CURRENT_BINARY_DIR}/package-zip ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_tests_properties(package.zip PROPERTIES
      ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all"
      FIXTURES_REQUIRED wine TIMEOUT 600)
  endif()
else()
  find_program(DPKG_EXECUTABLE dpkg)
  find_program(DPKG_SHLIBDEPS_EXECUTABLE dpkg-shlibdeps)
  find_program(FILE_EXECUTABLE file)  # cpack's DEB generator runs it to find the executables
  if(NOT DPKG_EXECUTABLE)
    revlist_skip_test(package.deb "dpkg is not installed")
  elseif(NOT DPKG_SHLIBDEPS_EXECUTABLE)
    revlist_skip_test(package.deb "dpkg-shlibdeps is not installed (dpkg-dev)")
  elseif(NOT FILE_EXECUTABLE)
    revlist_skip_test(package.deb "file is not installed")
  else()
    add_test(NAME package.deb
      COMMAND sh ${package_script} deb ${CMAKE_CPACK_COMMAND} ${package_config}
        ${CMAKE_CURRENT_BINARY_DIR}/package-deb ${CMAKE_CURRENT_SOURCE_DIR}/transcript.txt)
  endif()
  add_test(NAME package.tgz
    COMMAND sh ${package_script} tgz ${CMAKE_CPACK_COMMAND} ${package_config}
      ${CMAKE_CURRENT_BINARY_DIR}/package-tgz ${CMAKE_CURRENT_SOURCE_DIR}/transcript.txt)
  set_tests_properties(package.tgz PROPERTIES ENVIRONMENT LC_ALL=C.UTF-8)
  if(TEST package.deb)
    set_tests_properties(package.deb PROPERTIES ENVIRONMENT LC_ALL=C.UTF-8)
  endif()
endif()
