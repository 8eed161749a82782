# The optimised builds (Release, RelWithDebInfo, MinSizeRel) hardened as a
# distribution hardens its packages: stack protector, fortified C library
# calls, stack clash protection, control-flow protection (x86) or branch
# protection (AArch64) where the target has it, read-only relocations bound
# at start. Each flag is checked (cmake/flags.cmake), so a compiler or target
# without one builds without it. A distribution's build
# (CMAKE_BUILD_TYPE None) gets the distribution's flags alone; Windows gets
# what its linker gives an .exe by default.
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)
include(${CMAKE_CURRENT_LIST_DIR}/flags.cmake)

if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")

  revlist_add_flags_taken(COMPILE IF ${optimised}
    -fstack-protector-strong -fstack-clash-protection -fcf-protection -mbranch-protection=standard)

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

  revlist_add_flags_taken(LINK IF ${optimised} -Wl,-z,relro -Wl,-z,now)
endif()
