# Plants one file at a time beside the source tree, or one library in a copy of
# the table, and runs the layer check on it: each fault must fail the check
# with its own reason, and what the table allows must pass, so the check
# neither sleeps nor refuses everything.
#
#   cmake -DROOT=<source root> -DWORK=<scratch folder> -P check_layers_refuses.cmake

cmake_minimum_required(VERSION 3.25)

# planted file | its include | the reason the check must give ("" = must pass)
set(cases
  "engine/core/base/log/planted.h|engine/core/app/game_app.h|dravelin_base may not use dravelin_app"
  "engine/sprites/planted.h|engine/anim/bones/bones.h|dravelin_ui_sprites may not use dravelin_anim"
  "engine/ui/widgets/planted.h|../manager/ui_manager.h|not a relative one"
  "engine/ui/widgets/planted.h|./widget.h|not a relative one"
  "game/world/planted.h|game/screens/hud.h|velandra_world may not use velandra_screens"
  "game/buildings/planted.h|game/screens/hud.h|velandra_world may not use velandra_screens"
  "game/economy/planted.h|game/world/island.h|velandra_economy may not use velandra_world"
  "game/shell/planted.h|game/app/velandra_app.h|velandra_shell may not use velandra"
  "game/tables/planted.h|game/buildings/building.h|velandra_building_data may not use velandra_world"
  "tools/pack/planted.h|engine/render/graphics.h|velandra-pack may not use dravelin_render"
  "game/quests/planted.h|engine/core/base/log/log.h|belongs to no library"
  "game/screens/planted.h|game/tables/building_record.h|"
  "game/buildings/planted.h|game/world/island.h|"
  "engine/anim/planted.h|engine/core/services/input/input.h|"
  "game/app/planted.h|tools/editors/editor.h|")

# planted line of the table | the reason the check must give ("" = must pass)
set(table_cases
  "velandra_layer(planted FOLDERS engine/ui/planted USES dravelin_ui)|planted's folder engine/ui/planted lies in dravelin_ui's folder engine/ui"
  "velandra_layer(planted FOLDERS game USES dravelin_app)|velandra_shell's folder game/shell lies in planted's folder game"
  "velandra_layer(planted FOLDERS engine/ui USES dravelin_anim)|planted's folder engine/ui lies in dravelin_ui's folder engine/ui"
  "velandra_layer(planted FOLDERS engine/uiplanted USES dravelin_ui)|")

set(failures "")
set(n 0)

# check(WHAT REASON MARK -D...): runs the layer check with the -D options given;
# with REASON "" it must pass, else fail saying REASON and MARK (where the
# fault is).
function(check what reason mark)
  # The source root itself is the other test's business: only the planted files are read.
  execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${ROOT} -DONLY_EXTRA=ON ${ARGN}
                          -P "${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # CMake wraps its error text; compare with the line breaks taken out.
  string(REGEX REPLACE "[ \t\r\n]+" " " out "${out}")
  set(failure "")
  if(reason STREQUAL "")
    if(NOT rc EQUAL 0)
      set(failure "${what} was refused: ${out}")
    endif()
  elseif(rc EQUAL 0)
    set(failure "${what} passed")
  else()
    string(FIND "${out}" "${mark}" at)
    string(FIND "${out}" "${reason}" why)
    if(at EQUAL -1 OR why EQUAL -1)
      set(failure "${what} failed without \"${reason}\": ${out}")
    endif()
  endif()
  if(failure)
    set(failures ${failures} "${failure}" PARENT_SCOPE)
  endif()
endfunction()

foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 file)
  list(GET parts 1 include)
  list(GET parts 2 reason)
  math(EXPR n "${n} + 1")
  set(tree "${WORK}/case${n}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/${file}" "#pragma once\n#include \"${include}\"\n")
  check("${file} including ${include}" "${reason}" "${file}: " -DEXTRA_ROOT=${tree})
  file(REMOVE_RECURSE "${tree}")
endforeach()

file(READ "${ROOT}/cmake/layers.cmake" table)
foreach(entry IN LISTS table_cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 line)
  list(GET parts 1 reason)
  math(EXPR n "${n} + 1")
  set(tree "${WORK}/case${n}")
  file(WRITE "${tree}/layers.cmake" "${table}\n${line}\n")
  check("the table with ${line}" "${reason}" "" -DLAYERS=${tree}/layers.cmake)
  file(REMOVE_RECURSE "${tree}")
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "The layer check misjudged planted faults:\n${text}")
endif()
