# Copies the pristine Lua 5.1.5 sources into the build tree and applies our
# dialect patch to the copy, so third_party/ itself never changes.
# Inputs: LUA_PRISTINE (the lua-5.1.5 folder), LUA_PATCH, LUA_OUT, LUA_STAMP.
file(REMOVE_RECURSE "${LUA_OUT}")
file(MAKE_DIRECTORY "${LUA_OUT}")
file(COPY "${LUA_PRISTINE}/src" "${LUA_PRISTINE}/etc" DESTINATION "${LUA_OUT}")

file(SIZE "${LUA_PATCH}" patch_size)
if(patch_size GREATER 0)
  find_program(PATCH_PROGRAM patch REQUIRED)
  execute_process(
    COMMAND "${PATCH_PROGRAM}" -p1 -s -N --no-backup-if-mismatch -i "${LUA_PATCH}"
    WORKING_DIRECTORY "${LUA_OUT}"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE "${LUA_OUT}")
    message(FATAL_ERROR "Lua dialect patch does not apply (${rc})")
  endif()
endif()
file(TOUCH "${LUA_STAMP}")
