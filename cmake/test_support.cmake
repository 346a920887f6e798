# Scaffolding from tests/support that only tests, benchmarks and fuzz replayers link;
# nothing the game ships depends on it.

# LeakSanitizer's suppressions: one list, built into every such program and handed by
# ctest to the programs a test starts (velandra_tests).
set(VELANDRA_LSAN_SUPPRESSIONS "${CMAKE_SOURCE_DIR}/tests/support/lsan.supp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VELANDRA_LSAN_SUPPRESSIONS}")
file(STRINGS "${VELANDRA_LSAN_SUPPRESSIONS}" lsan_lines REGEX "^[a-z_]+:")
list(JOIN lsan_lines "\\n" lsan_text)
configure_file("${CMAKE_SOURCE_DIR}/tests/support/lsan_suppressions.cpp.in"
               "${CMAKE_BINARY_DIR}/test-support/lsan_suppressions.cpp" @ONLY)
# Objects, not an archive: the linker keeps them whether or not anything calls them.
add_library(velandra_test_lsan OBJECT "${CMAKE_BINARY_DIR}/test-support/lsan_suppressions.cpp")

# A fresh home and data folder per test process, under the build tree.
set(VELANDRA_TEST_HOME_ROOT "${CMAKE_BINARY_DIR}/test-home")
add_library(velandra_test_home OBJECT "${CMAKE_SOURCE_DIR}/tests/support/scratch_home.cpp")
target_compile_definitions(velandra_test_home PRIVATE VELANDRA_TEST_HOME_ROOT="${VELANDRA_TEST_HOME_ROOT}")

# A hidden GL window for programs that need a device without the game's window.
add_library(velandra_test_gl STATIC "${CMAKE_SOURCE_DIR}/tests/support/gl/test_window.cpp")
target_include_directories(velandra_test_gl PUBLIC "${CMAKE_SOURCE_DIR}")
target_link_libraries(velandra_test_gl PUBLIC platform_gl dep::SDL2)
