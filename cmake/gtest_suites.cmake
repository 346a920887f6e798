# Read by CTest before it runs the tests (a directory's TEST_INCLUDE_FILES, written by
# velandra_tests): one CTest test per GoogleTest suite of a test program, named
# <program>.<suite>, which runs that suite's cases in one process. The program's suites are listed once per build of it and kept
# beside it.
#
# Set by the including file: SUITES_PROGRAM (the program), SUITES_DIR (the folder it runs
# in), SUITES_ENV (its environment, a list) and SUITES_COST.

set(list_file "${SUITES_PROGRAM}.suites")
get_filename_component(program_name "${SUITES_PROGRAM}" NAME)
if(NOT EXISTS "${SUITES_PROGRAM}")
  # As CTest shows a program that was not built: a test that cannot run.
  add_test("${program_name}_NOT_BUILT" "${program_name}_NOT_BUILT")
  return()
endif()
if(NOT EXISTS "${list_file}" OR "${SUITES_PROGRAM}" IS_NEWER_THAN "${list_file}")
  execute_process(COMMAND "${SUITES_PROGRAM}" --gtest_list_tests
                  WORKING_DIRECTORY "${SUITES_DIR}" TIMEOUT 60
                  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${SUITES_PROGRAM} --gtest_list_tests failed (${rc}):\n${listing}")
  endif()
  # A suite's line ends in a dot (a typed suite's, in a comment after it); its cases follow
  # indented. A suite only of disabled cases runs nothing, so it is left out.
  string(REPLACE ";" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ #]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
    elseif(suite AND line MATCHES "^  [^ ]" AND NOT line MATCHES "^  DISABLED_" AND NOT suite MATCHES "^DISABLED_")
      list(APPEND suites "${suite}")
      set(suite "")
    endif()
  endforeach()
  file(WRITE "${list_file}" "${suites}")
endif()
file(READ "${list_file}" suites)
# Named after the program too: two programs may have suites of one name.
foreach(suite IN LISTS suites)
  add_test("${program_name}.${suite}" "${SUITES_PROGRAM}" "--gtest_filter=${suite}.*")
  set_tests_properties("${program_name}.${suite}" PROPERTIES WORKING_DIRECTORY "${SUITES_DIR}"
                       ENVIRONMENT "${SUITES_ENV}" COST "${SUITES_COST}")
endforeach()
