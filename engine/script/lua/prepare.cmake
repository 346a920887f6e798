# Copies the pristine Lua 5.1.5 sources into the build tree and applies our
# dialect patch to the copy, so third_party/ itself never changes.
# Inputs: LUA_PRISTINE (the lua-5.1.5 folder), LUA_PATCH, LUA_OUT, LUA_STAMP.
#
# The patch is applied in a staging folder; only files whose text differs
# are then copied over, so the build recompiles exactly what changed.
set(stage "${LUA_OUT}/staging")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}")
file(COPY "${LUA_PRISTINE}/src" "${LUA_PRISTINE}/etc" DESTINATION "${stage}")

file(SIZE "${LUA_PATCH}" patch_size)
if(patch_size GREATER 0)
  find_program(PATCH_PROGRAM patch REQUIRED)
  execute_process(
    COMMAND "${PATCH_PROGRAM}" -p1 -s -N --no-backup-if-mismatch -i "${LUA_PATCH}"
    WORKING_DIRECTORY "${stage}"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE "${stage}")
    message(FATAL_ERROR "Lua dialect patch does not apply (${rc})")
  endif()
endif()

file(GLOB_RECURSE staged RELATIVE "${stage}" "${stage}/*")
foreach(f IN LISTS staged)
  get_filename_component(dir "${LUA_OUT}/${f}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${stage}/${f}" "${LUA_OUT}/${f}" ONLY_IF_DIFFERENT)
endforeach()
file(REMOVE_RECURSE "${stage}")
file(TOUCH "${LUA_STAMP}")
