# Fails when a file outside the platform layer (and its tests, test support and the benchmarks'
# bare-platform anchors) includes a header of the libraries the platform layer wraps.
file(GLOB_RECURSE files
  "${ROOT}/engine/*.h" "${ROOT}/engine/*.cpp" "${ROOT}/game/*.h" "${ROOT}/game/*.cpp"
  "${ROOT}/tools/*.h" "${ROOT}/tools/*.cpp" "${ROOT}/bench/*.h" "${ROOT}/bench/*.cpp"
  "${ROOT}/fuzz/*.h" "${ROOT}/fuzz/*.cpp" "${ROOT}/tests/*.h" "${ROOT}/tests/*.cpp")
set(bad "")
foreach(f IN LISTS files)
  if(f MATCHES "^${ROOT}/(tests/(platform|support/gl)|bench/platform)/")
    continue()
  endif()
  file(STRINGS "${f}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL[^/]*\\.h|GL/|EGL/|libav[a-z]*/|libswscale/|curl/|ft2build\\.h|freetype/)")
  if(hits)
    list(APPEND bad "${f}: ${hits}")
  endif()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "Platform library headers included outside platform/:\n${text}")
endif()

