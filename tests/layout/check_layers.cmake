# Fails when a library's folder lies inside another library's folder (a
# folder holds one library, so the folders read as the stack), or when a file
# includes a header of a library its own may not use
# (cmake/layers.cmake, the same table the build links by): the libraries form a
# stack, and an include that runs back up would make a cycle. Also refuses
# relative includes, which would hide such an edge from this check; keeps Lua
# and luabind headers to the files that bind classes to scripts; and keeps the
# renderer's abstract side (engine/render outside engine/render/gl) off its GL
# implementation.
#
#   cmake -DROOT=<source root> [-DEXTRA_ROOT=<folder>] [-DONLY_EXTRA=ON] [-DLAYERS=<file>]
#         -P check_layers.cmake
#
# EXTRA_ROOT: a folder laid out like the source root whose files are checked
# too, as if they stood at the same place in it; ONLY_EXTRA: check those files
# alone, not the source root's again; LAYERS: a table read in place of
# cmake/layers.cmake (how the test plants faults).

cmake_minimum_required(VERSION 3.25)
if(NOT LAYERS)
  set(LAYERS "${CMAKE_CURRENT_LIST_DIR}/../../cmake/layers.cmake")
endif()
include("${LAYERS}")

set(bad "")
foreach(lib IN LISTS VELANDRA_LAYERS)
  foreach(folder IN LISTS VELANDRA_LAYER_${lib}_FOLDERS)
    foreach(other IN LISTS VELANDRA_LAYERS)
      if(other STREQUAL lib)
        continue()
      endif()
      foreach(outer IN LISTS VELANDRA_LAYER_${other}_FOLDERS)
        velandra_path_in("${folder}" "${outer}" in)
        if(in)
          list(APPEND bad "${lib}'s folder ${folder} lies in ${other}'s folder ${outer}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "Library folders inside another library's folder:\n${text}")
endif()

set(code_globs engine/*.h engine/*.cpp engine/*.c game/*.h game/*.cpp platform/*.h platform/*.cpp platform/*.c
               tools/*.h tools/*.cpp)

function(list_code root out)
  set(globs "")
  foreach(g IN LISTS code_globs)
    list(APPEND globs "${root}/${g}")
  endforeach()
  file(GLOB_RECURSE found RELATIVE "${root}" ${globs})
  set(${out} ${found} PARENT_SCOPE)
endfunction()

set(checked "")
if(NOT ONLY_EXTRA)
  list_code("${ROOT}" files)
  foreach(f IN LISTS files)
    list(APPEND checked "${ROOT}|${f}")
  endforeach()
endif()
if(EXTRA_ROOT)
  list_code("${EXTRA_ROOT}" files)
  foreach(f IN LISTS files)
    list(APPEND checked "${EXTRA_ROOT}|${f}")
  endforeach()
endif()

foreach(entry IN LISTS checked)
  string(REPLACE "|" ";" pair "${entry}")
  list(GET pair 0 root)
  list(GET pair 1 f)
  velandra_layer_of("${f}" lib)
  if(NOT lib)
    list(APPEND bad "${f}: belongs to no library in cmake/layers.cmake")
    continue()
  endif()
  if(NOT DEFINED reach_${lib})
    velandra_layer_reach(${lib} reach_${lib})
  endif()
  file(STRINGS "${root}/${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" target "${line}")
    if(target MATCHES "(^|/)\\.\\.?/")
      list(APPEND bad "${f}: ${target} (include by the path from the source root, not a relative one)")
      continue()
    endif()
    if(target MATCHES "^(lua\\.hpp|lua\\.h|lauxlib\\.h|lualib\\.h|luabind/)")
      if(NOT (f MATCHES "^(platform/lua|engine/script|engine/core/app/bindings)/" OR f MATCHES "_(lua|bindings)\\.(cpp|h)$"))
        list(APPEND bad "${f}: ${target} (Lua and luabind belong in a binding file)")
      endif()
      continue()
    endif()
    if(f MATCHES "^engine/render/" AND NOT f MATCHES "^engine/render/gl/" AND
       target MATCHES "^(engine/render/gl/|platform/gl/(gl_device|display|raw_draw)\\.h$)")
      list(APPEND bad "${f}: ${target} (the abstract renderer may not use its GL implementation)")
      continue()
    endif()
    if(NOT target MATCHES "^(engine|game|platform|tools)/")
      continue()
    endif()
    velandra_layer_of("${target}" used)
    if(NOT used)
      list(APPEND bad "${f}: ${target} (belongs to no library in cmake/layers.cmake)")
    elseif(NOT used IN_LIST reach_${lib})
      list(APPEND bad "${f}: ${target} (${lib} may not use ${used})")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "Includes that break the library layers:\n${text}")
endif()
