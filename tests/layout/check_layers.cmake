# Fails when a file includes a header of a library above its own: the engine's
# libraries form a stack, and an include that runs back up would make a cycle.
# Also keeps Lua and luabind headers to the files that bind classes to scripts, and the
# renderer's abstract side (engine/render outside engine/render/gl) off its GL implementation.

# Folder prefix -> library, most specific first.
set(layer_folders
  "engine/core/app=app" "engine/core/window=app" "engine/core/profile=app"
  "engine/core/camera=app" "engine/core/debug_draw=app" "engine/core/bindings=app"
  "engine/core/input=services" "engine/core/filter=services" "engine/core/console=services"
  "engine/core=base" "engine/script=script" "engine/render=render" "engine/audio=audio"
  "engine/ui/sprites=ui_sprites" "engine/ui=ui" "engine/anim=anim" "engine/gameflow=gameflow"
  "game=game" "tools=tools" "platform=platform")

# Library -> the libraries its files may include (itself included).
set(allow_platform platform)
set(allow_base base platform)
set(allow_script script base platform)
set(allow_render render script base platform)
set(allow_audio audio script base platform)
set(allow_services services render audio script base platform)
# Animation sits between the sprite pieces it draws with and the widgets that show it.
set(allow_ui_sprites ui_sprites render script base platform)
set(allow_ui ui anim ui_sprites services render audio script base platform)
set(allow_anim anim ui_sprites services render audio script base platform)
set(allow_gameflow gameflow anim ui ui_sprites services render audio script base platform)
set(allow_app app gameflow anim ui ui_sprites services render audio script base platform)
set(allow_game game app gameflow anim ui ui_sprites services render audio script base platform)
set(allow_tools tools game app gameflow anim ui ui_sprites services render audio script base platform)

function(library_of path out)
  foreach(entry IN LISTS layer_folders)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 prefix)
    list(GET pair 1 lib)
    string(LENGTH "${prefix}/" n)
    string(SUBSTRING "${path}" 0 ${n} head)
    if(head STREQUAL "${prefix}/")
      set(${out} "${lib}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${ROOT}"
  "${ROOT}/engine/*.h" "${ROOT}/engine/*.cpp" "${ROOT}/game/*.h" "${ROOT}/game/*.cpp"
  "${ROOT}/platform/*.h" "${ROOT}/platform/*.cpp")
set(bad "")
foreach(f IN LISTS files)
  library_of("${f}" lib)
  if(NOT lib)
    continue()
  endif()
  file(STRINGS "${ROOT}/${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" target "${line}")
    if(target MATCHES "^(lua\\.hpp|lua\\.h|lauxlib\\.h|lualib\\.h|luabind/)")
      if(NOT (f MATCHES "^(platform/lua|engine/script|engine/core/bindings)/" OR f MATCHES "_(lua|bindings)\\.(cpp|h)$"))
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
    library_of("${target}" used)
    if(NOT used)
      continue()
    endif()
    list(FIND allow_${lib} "${used}" found)
    if(found EQUAL -1)
      list(APPEND bad "${f}: ${target} (${lib} may not use ${used})")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "Includes that break the library layers:\n${text}")
endif()
