# The matrix, CMakePresets.json, as the project's scripts read it. Each
# configure preset says what it needs installed in its vendor field,
#   "vendor": {"revlist": {"apt": ["PACKAGE", ...]}},
# and needs that and what the presets it inherits need. A preset ships
# packages where a package preset of its name is there (cpack
# --list-presets).
#
# Included, it gives the functions below; in script mode (a fresh Debian
# has cmake before python or jq):
#   cmake -P cmake/presets.cmake apt [PRESET...]
#       one line for each configure preset given (every one, by default):
#       "for the preset PRESET: PACKAGE..." as tools/install-missing takes it
set(revlist_presets_file ${CMAKE_CURRENT_LIST_DIR}/../CMakePresets.json)

# revlist_presets(KIND VARIABLE): the names of the presets of KIND
# (configurePresets, packagePresets, ...) that are not hidden.
function(revlist_presets kind variable)
  file(READ ${revlist_presets_file} json)
  string(JSON count LENGTH "${json}" ${kind})
  set(names "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON name GET "${json}" ${kind} ${i} name)
      string(JSON hidden ERROR_VARIABLE no_hidden GET "${json}" ${kind} ${i} hidden)
      if(no_hidden OR NOT hidden)
        list(APPEND names ${name})
      endif()
    endforeach()
  endif()
  set(${variable} ${names} PARENT_SCOPE)
endfunction()

# revlist_preset_apt(PRESET VARIABLE): the Debian packages that the
# configure preset PRESET needs, its own and those of the presets it
# inherits (CMake does not inherit vendor fields itself).
function(revlist_preset_apt preset variable)
  file(READ ${revlist_presets_file} json)
  string(JSON count LENGTH "${json}" configurePresets)
  math(EXPR last "${count} - 1")
  set(packages "")
  set(found OFF)
  foreach(i RANGE ${last})
    string(JSON name GET "${json}" configurePresets ${i} name)
    if(NOT name STREQUAL preset)
      continue()
    endif()
    set(found ON)
    string(JSON apt ERROR_VARIABLE none GET "${json}" configurePresets ${i} vendor revlist apt)
    if(NOT none)
      string(JSON length LENGTH "${apt}")
      math(EXPR last_package "${length} - 1")
      foreach(j RANGE ${last_package})
        string(JSON package GET "${apt}" ${j})
        list(APPEND packages ${package})
      endforeach()
    endif()
    # "inherits" is a name or a list of names.
    string(JSON type ERROR_VARIABLE none TYPE "${json}" configurePresets ${i} inherits)
    set(parents "")
    if(type STREQUAL "STRING")
      string(JSON parents GET "${json}" configurePresets ${i} inherits)
    elseif(type STREQUAL "ARRAY")
      string(JSON length LENGTH "${json}" configurePresets ${i} inherits)
      math(EXPR last_parent "${length} - 1")
      foreach(j RANGE ${last_parent})
        string(JSON parent GET "${json}" configurePresets ${i} inherits ${j})
        list(APPEND parents ${parent})
      endforeach()
    endif()
    foreach(parent ${parents})
      revlist_preset_apt(${parent} inherited)
      list(APPEND packages ${inherited})
    endforeach()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "CMakePresets.json has no configure preset ${preset}")
  endif()
  list(REMOVE_DUPLICATES packages)
  set(${variable} ${packages} PARENT_SCOPE)
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  return()
endif()

# The words after -P and the script's name.
set(words "")
math(EXPR last "${CMAKE_ARGC} - 1")
set(after_script OFF)
foreach(i RANGE 1 ${last})
  if(after_script)
    list(APPEND words "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL CMAKE_SCRIPT_MODE_FILE OR
         "${CMAKE_ARGV${i}}" MATCHES "presets[.]cmake$")
    set(after_script ON)
  endif()
endforeach()
list(POP_FRONT words what)

# print(TEXT): TEXT and a line end on standard output, as message() cannot.
function(print text)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${text}")
endfunction()

if(what STREQUAL "apt")
  if(NOT words)
    revlist_presets(configurePresets words)
  endif()
  foreach(preset ${words})
    revlist_preset_apt(${preset} packages)
    list(JOIN packages " " packages)
    print("for the preset ${preset}: ${packages}")
  endforeach()
else()
  message(FATAL_ERROR "usage: cmake -P cmake/presets.cmake apt [PRESET...]")
endif()
