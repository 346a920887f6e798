# Plants one file at a time beside the source tree and runs the layer check on
# it: each fault must fail the check with its own reason, and an include the
# table allows must pass, so the check neither sleeps nor refuses everything.
#
#   cmake -DROOT=<source root> -DWORK=<scratch folder> -P check_layers_refuses.cmake

cmake_minimum_required(VERSION 3.25)

# planted file | its include | the reason the check must give ("" = must pass)
set(cases
  "engine/core/base/log/planted.h|engine/core/app/game_app.h|dravelin_base may not use dravelin_app"
  "engine/ui/sprites/planted.h|engine/anim/bones/bones.h|dravelin_ui_sprites may not use dravelin_anim"
  "engine/ui/widgets/planted.h|../manager/ui_manager.h|not a relative one"
  "engine/ui/widgets/planted.h|./widget.h|not a relative one"
  "game/world/planted.h|game/screens/hud.h|velandra_world may not use velandra_screens"
  "game/buildings/planted.h|game/screens/hud.h|velandra_world may not use velandra_screens"
  "game/economy/planted.h|game/world/island.h|velandra_economy may not use velandra_world"
  "game/shell/planted.h|game/shell/app/velandra_app.h|velandra_shell may not use velandra"
  "tools/pack/planted.h|engine/render/graphics.h|velandra-pack may not use dravelin_render"
  "game/quests/planted.h|engine/core/base/log/log.h|belongs to no library"
  "game/screens/planted.h|game/buildings/data/building_record.h|"
  "game/buildings/planted.h|game/world/island.h|"
  "engine/anim/planted.h|engine/core/services/input/input.h|"
  "game/shell/app/planted.h|tools/editors/editor.h|")

set(failures "")
set(n 0)
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 file)
  list(GET parts 1 include)
  list(GET parts 2 reason)
  math(EXPR n "${n} + 1")
  set(tree "${WORK}/case${n}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/${file}" "#pragma once\n#include \"${include}\"\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${ROOT} -DEXTRA_ROOT=${tree}
                          -P "${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # CMake wraps its error text; compare with the line breaks taken out.
  string(REGEX REPLACE "[ \t\r\n]+" " " out "${out}")
  if(reason STREQUAL "")
    if(NOT rc EQUAL 0)
      list(APPEND failures "${file} including ${include} was refused: ${out}")
    endif()
  elseif(rc EQUAL 0)
    list(APPEND failures "${file} including ${include} passed")
  else()
    string(FIND "${out}" "${file}: " at)
    string(FIND "${out}" "${reason}" why)
    if(at EQUAL -1 OR why EQUAL -1)
      list(APPEND failures "${file} including ${include} failed without \"${reason}\": ${out}")
    endif()
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "The layer check misjudged planted files:\n${text}")
endif()
