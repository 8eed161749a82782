# The optimised builds (Release, RelWithDebInfo, MinSizeRel) hardened as a
# distribution hardens its packages: stack protector, fortified C library
# calls, stack clash protection, control-flow protection (x86) or branch
# protection (AArch64) where the target has it, read-only relocations bound
# at start. Each flag is checked, so a compiler or target without one
# builds without it. A distribution's build
# (CMAKE_BUILD_TYPE None) gets the distribution's flags alone; Windows gets
# what its linker gives an .exe by default.
include_guard(GLOBAL)
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(${CMAKE_CURRENT_LIST_DIR}/link.cmake)  # revlist_check_linker_flag

if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")

  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection
      -mbranch-protection=standard)
    string(MAKE_C_IDENTIFIER "REVLIST_COMPILER_TAKES${flag}" supported)
    # Warnings fatal: clang only warns of another processor's flag, which
    # the check would take for a yes.
    set(CMAKE_REQUIRED_FLAGS -Werror)
    check_cxx_compiler_flag(${flag} ${supported})
    unset(CMAKE_REQUIRED_FLAGS)
    if(${supported})
      add_compile_options($<${optimised}:${flag}>)
    endif()
  endforeach()

  # Level 3 where the compiler knows the sizes of dynamic objects. The
  # compiler's own default (some define one) is replaced, not redefined.
  check_cxx_source_compiles("
    #include <cstddef>
    int main(int argc, char** argv) { return __builtin_dynamic_object_size(argv[0], 0) == 0; }"
    REVLIST_COMPILER_HAS_DYNAMIC_OBJECT_SIZE)
  if(REVLIST_COMPILER_HAS_DYNAMIC_OBJECT_SIZE)
    set(fortify 3)
  else()
    set(fortify 2)
  endif()
  add_compile_options($<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=${fortify}>)

  foreach(flag -Wl,-z,relro -Wl,-z,now)
    string(MAKE_C_IDENTIFIER "REVLIST_LINKER_ACTS_ON${flag}" supported)
    revlist_check_linker_flag(${flag} ${supported})
    if(${supported})
      add_link_options($<${optimised}:${flag}>)
    endif()
  endforeach()
endif()
