# The C++ standard: C++17 unless the user names a later one, with
# -DCMAKE_CXX_STANDARD=20 or with -std= (MSVC: /std:) in CXXFLAGS, which CMake would
# otherwise follow with a -std of its own. Never an older one: the sources
# need C++17.
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)

if(NOT DEFINED CMAKE_CXX_STANDARD AND NOT CMAKE_CXX_FLAGS MATCHES "(^| )[-/]std[=:]")
  set(CMAKE_CXX_STANDARD 17)
endif()
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# The answer is cached for the standard and flags it was found with, so that
# another choice is checked again, and a configure that CMake reruns (as two
# packagings of one build tree may at once) finds it without a compile.
string(MAKE_C_IDENTIFIER "REVLIST_CXX17_OR_LATER ${CMAKE_CXX_STANDARD} ${CMAKE_CXX_FLAGS}"
  cxx17_or_later)
check_cxx_source_compiles("
  #if defined(_MSVC_LANG) ? _MSVC_LANG < 201703L : __cplusplus < 201703L
  #error older than C++17
  #endif
  int main() { return 0; }" ${cxx17_or_later})
if(NOT ${cxx17_or_later})
  unset(${cxx17_or_later} CACHE)  # found again next time, not taken as known
  message(FATAL_ERROR "revlist needs C++17 or later: CMAKE_CXX_STANDARD is \
'${CMAKE_CXX_STANDARD}', CMAKE_CXX_FLAGS '${CMAKE_CXX_FLAGS}'")
endif()
