# revlist_add_flags_taken(COMPILE|LINK [IF CONDITION] FLAG...): each FLAG
# that the compiler (COMPILE) or the linker (LINK) takes without a word,
# added to the compiles or links of every target defined after the call;
# with IF, only where the generator expression CONDITION holds.
#
# Compilers and linkers take some flags they cannot act on with a warning
# alone: clang, for one, warns that -mbranch-protection is unused on x86-64
# and compiles, which CMake's own checks take for a yes, and GNU ld and lld
# warn on a value of -z they do not know. A flag that brings a warning would
# bring it to every compile, and stop a build whose warnings are errors: so
# the checks make every warning an error, the compiler driver's and the
# linker's alike (GCC's and Clang's words for it). Each answer is cached as
# REVLIST_COMPILE_TAKES<flag> or REVLIST_LINK_TAKES<flag>, made a C
# identifier (REVLIST_LINK_TAKES_Wl__z_now), where the packaging and the
# benchmark read what the build was linked with.
include_guard(GLOBAL)
include(CheckCompilerFlag)
include(CheckLinkerFlag)

function(revlist_add_flags_taken kind)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "IF" "")
  set(CMAKE_REQUIRED_FLAGS -Werror)
  foreach(flag ${arg_UNPARSED_ARGUMENTS})
    string(MAKE_C_IDENTIFIER "REVLIST_${kind}_TAKES${flag}" taken)
    if(kind STREQUAL "COMPILE")
      check_compiler_flag(CXX "${flag}" ${taken})
    elseif(kind STREQUAL "LINK")
      # CMAKE_REQUIRED_FLAGS reaches the compile alone: -Werror here makes
      # the driver's warnings at the link fatal too.
      check_linker_flag(CXX "-Werror;-Wl,--fatal-warnings;${flag}" ${taken})
    else()
      message(FATAL_ERROR "revlist_add_flags_taken: COMPILE or LINK, not ${kind}")
    endif()
    if(NOT ${taken})
      continue()
    elseif(DEFINED arg_IF)
      set(flag "$<${arg_IF}:${flag}>")
    endif()
    if(kind STREQUAL "COMPILE")
      add_compile_options(${flag})
    else()
      add_link_options(${flag})
    endif()
  endforeach()
endfunction()
