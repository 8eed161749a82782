# How revlist is linked: the runtime it carries, and what keeps its start
# cheap.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/flags.cmake)

# A Windows user gets one self-contained .exe; elsewhere the system's own
# C++ runtime is the natural choice.
option(REVLIST_STATIC_RUNTIME "Link the C++ and GCC runtimes statically" ${WIN32})

if(REVLIST_STATIC_RUNTIME)
  if(MSVC)
    set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  elseif(MINGW)
    # Fully static: libstdc++, libgcc and winpthread; system DLLs stay DLLs.
    add_link_options(-static)
  else()
    # iconv loads its converters at run time, so libc stays shared.
    add_link_options(-static-libstdc++ -static-libgcc)
    # The C++ runtime linked in brings code that no run calls: dropped. Its
    # thousands of relative relocations are not packed
    # (-z pack-relative-relocs): that saves 10 thousand instructions a run
    # (bench/README.md), and needs glibc 2.36.
    revlist_add_flags_taken(LINK -Wl,--gc-sections)
  endif()
endif()

# revlist_link_c_after_cxx_runtime(TARGET): with GCC and the shared C++
# runtime, the C library straight after it, ahead of the unwinder: the
# runtime's thousands of look-ups at start-up then find the C functions one
# library sooner.
function(revlist_link_c_after_cxx_runtime target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT WIN32 AND NOT APPLE
     AND NOT REVLIST_STATIC_RUNTIME)
    target_link_libraries(${target} PRIVATE stdc++ c)
  endif()
endfunction()
