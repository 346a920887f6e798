# Helpers that keep each folder's CMakeLists.txt to a line or two.

include("${CMAKE_CURRENT_LIST_DIR}/layers.cmake")

include("${CMAKE_CURRENT_LIST_DIR}/unity_alone.cmake")
set(VELANDRA_GTEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/gtest_suites.cmake")

# velandra_unity_alone(SOURCE...): keeps those of the sources named above out of
# the batches (source properties hold in the folder that makes the target).
function(velandra_unity_alone)
  foreach(src IN LISTS ARGN)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${src}")
    if(rel IN_LIST VELANDRA_UNITY_ALONE)
      set_source_files_properties("${src}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# velandra_layer_sources(LIB OUT): every .cpp/.c in the folders that
# cmake/layers.cmake gives LIB.
function(velandra_layer_sources lib out)
  set(srcs "")
  foreach(folder IN LISTS VELANDRA_LAYER_${lib}_FOLDERS)
    set(path "${CMAKE_SOURCE_DIR}/${folder}")
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${path}/*.cpp" "${path}/*.c")
    list(APPEND srcs ${found})
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# velandra_layer_deps(LIB OUT): the link libraries for what LIB may use; a
# library without code yet has no target, so what it uses stands in for it.
function(velandra_layer_deps lib out)
  set(deps "")
  foreach(use IN LISTS VELANDRA_LAYER_${lib}_USES)
    velandra_layer_sources(${use} srcs)
    if(srcs)
      list(APPEND deps ${use})
    else()
      velandra_layer_deps(${use} inner)
      list(APPEND deps ${inner})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES deps)
  set(${out} ${deps} PARENT_SCOPE)
endfunction()

# velandra_layer_library(NAME [DEPS outside-dep...]): the static library NAME
# of its code in cmake/layers.cmake, linked to the libraries named there and
# to the outside dependencies given. A library of several folders is made by
# the first of them that asks; one without code yet is not made.
function(velandra_layer_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(TARGET ${name})
    return()
  endif()
  velandra_layer_sources(${name} srcs)
  if(NOT srcs)
    return()
  endif()
  velandra_layer_deps(${name} deps)
  add_library(${name} STATIC ${srcs})
  velandra_unity_alone(${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${deps} ${ARG_DEPS})
endfunction()

# velandra_layer_link(TARGET LIB): links a program (or a helper library of a
# tool) to what LIB may use in cmake/layers.cmake.
function(velandra_layer_link target lib)
  velandra_layer_deps(${lib} deps)
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${deps})
endfunction()

# velandra_tests(NAME [COST n] [TIMEOUT s] [RUNS_GAME] [DEPS lib...]): one GoogleTest executable of every
# .cpp in the calling folder; each suite is its own CTest test, its cases run in
# one process (starting a test program costs more than most of its cases, most of
# all under the sanitizers). COST: how long its cases take against the rest
# (CTest's default is 0): CTest starts the costly ones first, so that a run the
# game plays for minutes does not start last and leave the other cores idle while
# it finishes; a costly program's cases are each their own CTest test, so that
# they spread over the cores. TIMEOUT: a costly program's limit per case in seconds, for a game
# played for minutes, in place of the run's default. RUNS_GAME: its tests start the built game.
function(velandra_tests name)
  cmake_parse_arguments(ARG "RUNS_GAME" "COST;TIMEOUT" "DEPS" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  velandra_unity_alone(${srcs})
  if(ARG_RUNS_GAME)
    # The program starts the built game on the whole built content: archive, clip, movies, faces.
    add_dependencies(${name} velandra)
    if(TARGET velandra_content)
      add_dependencies(${name} velandra_content)
    endif()
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} velandra_test_lsan velandra_test_home GTest::gtest GTest::gtest_main
                        GTest::gmock dep::threads)
  target_compile_definitions(${name} PRIVATE
    VELANDRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VELANDRA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # The programs set a folder of their own per process (velandra_test_home);
  # this keeps anything else a test starts off the real home as well.
  set(env "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;HOME=${VELANDRA_TEST_HOME_ROOT}"
          "XDG_DATA_HOME=${VELANDRA_TEST_HOME_ROOT}/.local/share")
  if(VELANDRA_SANITIZE)
    # Also reaches the programs a test starts (the game), which carry no suppressions.
    list(APPEND env "LSAN_OPTIONS=suppressions=${VELANDRA_LSAN_SUPPRESSIONS}")
  endif()
  if(ARG_COST GREATER 0)
    set(limit "")
    if(ARG_TIMEOUT)
      set(limit TIMEOUT "${ARG_TIMEOUT}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      PROPERTIES ENVIRONMENT "${env}" COST "${ARG_COST}" ${limit})
    return()
  endif()
  # Listed when CTest starts, as gtest_discover_tests does (PRE_TEST): the suites of the
  # program as built, and no program run at build time.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(SUITES_PROGRAM [==[$<TARGET_FILE:${name}>]==])
set(SUITES_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(SUITES_ENV [==[${env}]==])
set(SUITES_COST ${ARG_COST})
include([==[${VELANDRA_GTEST_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# velandra_bench(NAME [DEPS lib...]): one Google Benchmark executable of every
# .cpp in the calling folder. Built, never run by CI.
function(velandra_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  velandra_unity_alone(${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} velandra_test_lsan velandra_test_home benchmark::benchmark
                        benchmark::benchmark_main)
  # The test kit's headers (a game run, a scratch scene) are by path from the source root.
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_compile_definitions(${name} PRIVATE
    VELANDRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VELANDRA_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# velandra_fuzz(NAME SOURCE [DEPS lib...]): a fuzz target defining
# LLVMFuzzerTestOneInput. Always built as a corpus replayer that CTest runs
# over fuzz/<NAME>/corpus; with VELANDRA_FUZZ (clang) also as a libFuzzer binary.
function(velandra_fuzz name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(replay_${name} ${source} "${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp")
  target_link_libraries(replay_${name} PRIVATE ${ARG_DEPS} velandra_test_lsan velandra_test_home)
  add_test(NAME fuzz_replay.${name}
           COMMAND replay_${name} "${CMAKE_CURRENT_SOURCE_DIR}/corpus")
  if(VELANDRA_FUZZ)
    add_executable(fuzz_${name} ${source})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined,float-cast-overflow)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined,float-cast-overflow)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS} velandra_test_lsan)
  endif()
endfunction()
