# The one table of the libraries' layers, lowest first: for each library (or
# program) the folders that are its code and the libraries it may use
# directly. A library may use whatever those use in turn. The build
# links each library to what it names here (cmake/velandra.cmake) and the
# layout test refuses any include outside it (tests/layout/check_layers.cmake),
# so a new edge is declared here once. Outside dependencies (dep::lua ...)
# stay beside the library in its own CMakeLists.txt.
#
# No library's folder lies inside another library's folder, so a folder (and
# a picture of the folders) reads as one library of the stack; the layout test
# holds that. Usable from a script (cmake -P).

set(VELANDRA_LAYERS "")

macro(velandra_layer name)
  cmake_parse_arguments(_layer "" "" "FOLDERS;USES" ${ARGN})
  list(APPEND VELANDRA_LAYERS ${name})
  set(VELANDRA_LAYER_${name}_FOLDERS ${_layer_FOLDERS})
  set(VELANDRA_LAYER_${name}_USES ${_layer_USES})
endmacro()

# Our layer over the Linux libraries.
velandra_layer(platform_sdl    FOLDERS platform/sdl)
velandra_layer(platform_gl     FOLDERS platform/gl)
velandra_layer(platform_audio  FOLDERS platform/audio)
velandra_layer(platform_font   FOLDERS platform/font)
velandra_layer(platform_http   FOLDERS platform/http)
velandra_layer(platform_lua    FOLDERS platform/lua)
velandra_layer(platform_video  FOLDERS platform/video)
velandra_layer(platform_swf    FOLDERS platform/swf   USES platform_gl)

# The engine.
velandra_layer(dravelin_base       FOLDERS engine/core/base      USES platform_http)
velandra_layer(dravelin_script     FOLDERS engine/script         USES dravelin_base platform_lua)
velandra_layer(dravelin_render     FOLDERS engine/render
                                   USES dravelin_script platform_gl platform_font platform_video platform_swf)
velandra_layer(dravelin_audio      FOLDERS engine/audio          USES dravelin_script platform_audio platform_swf)
velandra_layer(dravelin_services   FOLDERS engine/core/services  USES dravelin_render dravelin_audio platform_sdl)
velandra_layer(dravelin_ui_sprites FOLDERS engine/sprites        USES dravelin_render)
velandra_layer(dravelin_anim       FOLDERS engine/anim           USES dravelin_ui_sprites dravelin_services)
velandra_layer(dravelin_ui         FOLDERS engine/ui             USES dravelin_anim)
velandra_layer(dravelin_gameflow   FOLDERS engine/gameflow       USES dravelin_ui)
velandra_layer(dravelin_app        FOLDERS engine/core/app       USES dravelin_gameflow)

# The game.
velandra_layer(velandra_shell         FOLDERS game/shell            USES dravelin_app)
velandra_layer(velandra_building_data FOLDERS game/tables           USES velandra_shell)
velandra_layer(velandra_economy       FOLDERS game/economy          USES velandra_building_data)
velandra_layer(velandra_world         FOLDERS game/world game/buildings USES velandra_economy)
velandra_layer(velandra_screens       FOLDERS game/screens          USES velandra_world)
velandra_layer(velandra_editors       FOLDERS tools/editors         USES velandra_screens)
velandra_layer(velandra               FOLDERS game/app              USES velandra_editors)

# The content tools built beside the game.
velandra_layer(velandra-pack     FOLDERS tools/pack     USES dravelin_base)
velandra_layer(velandra-strings  FOLDERS tools/strings  USES dravelin_script)
velandra_layer(velandra-fontgen  FOLDERS tools/fontgen  USES platform_font)
velandra_layer(velandra-soundgen FOLDERS tools/soundgen)
velandra_layer(velandra-cursorgen FOLDERS tools/cursorgen)
velandra_layer(velandra-swfgen   FOLDERS tools/swfgen)
velandra_layer(velandra-uigen    FOLDERS tools/uigen)
velandra_layer(velandra-videogen FOLDERS tools/videogen USES platform_video)
velandra_layer(velandra-animconv FOLDERS tools/animconv USES dravelin_anim)
velandra_layer(velandra-atlas    FOLDERS tools/atlas    USES dravelin_render)

# velandra_path_in(PATH FOLDER OUT): whether PATH is FOLDER or lies inside it
# (engine/uix is not inside engine/ui).
function(velandra_path_in path folder out)
  string(LENGTH "${folder}/" m)
  string(SUBSTRING "${path}" 0 ${m} head)
  if(path STREQUAL folder OR head STREQUAL "${folder}/")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# velandra_layer_of(PATH OUT): the library whose code PATH (relative to the
# source root) is; empty when none.
function(velandra_layer_of path out)
  foreach(lib IN LISTS VELANDRA_LAYERS)
    foreach(folder IN LISTS VELANDRA_LAYER_${lib}_FOLDERS)
      velandra_path_in("${path}" "${folder}" in)
      if(in)
        set(${out} ${lib} PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# velandra_layer_reach(LIB OUT): LIB and every library it may use, directly or
# through another.
function(velandra_layer_reach lib out)
  set(seen "")
  set(todo ${lib})
  while(todo)
    list(POP_FRONT todo next)
    if(NOT next IN_LIST seen)
      list(APPEND seen ${next})
      list(APPEND todo ${VELANDRA_LAYER_${next}_USES})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()
