# What cpack makes of a release build: a .deb and a .tar.gz that install
# revlist into bin on Linux, a .zip with revlist.exe and how to run it for
# Windows. The packages go to packages/ in the build tree.
set(CPACK_PACKAGE_NAME revlist)
set(CPACK_PACKAGE_VENDOR revlist)
set(CPACK_PACKAGE_CONTACT "revlist developers <revlist@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Reverses a doubly linked list of letters under Russian labels")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-readme.txt
    ${CMAKE_BINARY_DIR}/README.txt NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # dpkg-shlibdeps (dpkg-dev) names the libraries the program needs; cpack
  # runs file to find what to give it.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
