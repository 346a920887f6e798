# Runs test programs under an empty home with no XDG_DATA_HOME, as a player's
# own shell would start them, and fails when anything appears in that home.
# Inputs: HOME_DIR (made empty first), PROGRAMS (separated by |).
file(REMOVE_RECURSE "${HOME_DIR}")
file(MAKE_DIRECTORY "${HOME_DIR}")
string(REPLACE "|" ";" programs "${PROGRAMS}")
foreach(program IN LISTS programs)
  # Whether the program's own tests pass is their business; only the home counts here.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME "HOME=${HOME_DIR}"
            SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "${program}"
    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE rc)
  message(STATUS "${program}: ${rc}")
  file(GLOB_RECURSE left LIST_DIRECTORIES true "${HOME_DIR}/*")
  file(GLOB hidden LIST_DIRECTORIES true "${HOME_DIR}/.*")
  list(APPEND left ${hidden})
  if(left)
    message(FATAL_ERROR "${program} wrote into the home it ran under: ${left}")
  endif()
endforeach()
file(REMOVE_RECURSE "${HOME_DIR}")
