# Lua 5.1.5 with the Velandra dialect, and luabind on top of it.
#
# Lua is compiled as C, as its authors ship it: errors unwind with
# longjmp, and every C++ user (our engine and luabind) includes it through
# lua.hpp / extern "C". The library is built at -O2 in optimised builds,
# the same level Debian uses for its lua5.1, so benchmarks against it are fair.
# The pristine sources in third_party/ are copied into the build tree and the
# dialect patch (engine/script/lua/dialect.patch) is applied to that copy.

set(VELANDRA_LUA_PRISTINE "${VELANDRA_THIRD_PARTY}/lua-5.1.5")
set(VELANDRA_LUA_PATCH "${CMAKE_SOURCE_DIR}/engine/script/lua/dialect.patch")
set(VELANDRA_LUA_DIR "${CMAKE_BINARY_DIR}/third_party/lua-5.1.5-dialect")
set(VELANDRA_LUA_SRC "${VELANDRA_LUA_DIR}/src")

set(velandra_lua_core_names
  lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes lparser
  lstate lstring ltable ltm lundump lvm lzio)
set(velandra_lua_lib_names
  lauxlib lbaselib ldblib liolib lmathlib loslib ltablib lstrlib loadlib linit)

set(velandra_lua_sources "")
foreach(n IN LISTS velandra_lua_core_names velandra_lua_lib_names)
  list(APPEND velandra_lua_sources "${VELANDRA_LUA_SRC}/${n}.c")
endforeach()
file(GLOB_RECURSE velandra_lua_pristine_files RELATIVE "${VELANDRA_LUA_PRISTINE}" CONFIGURE_DEPENDS
  "${VELANDRA_LUA_PRISTINE}/src/*" "${VELANDRA_LUA_PRISTINE}/etc/*")
# Every copied file, headers too, is an output: ninja must know that the
# patch step can change a header before it decides what to recompile.
set(velandra_lua_copies "")
set(velandra_lua_inputs "")
foreach(f IN LISTS velandra_lua_pristine_files)
  list(APPEND velandra_lua_copies "${VELANDRA_LUA_DIR}/${f}")
  list(APPEND velandra_lua_inputs "${VELANDRA_LUA_PRISTINE}/${f}")
endforeach()

add_custom_command(
  OUTPUT "${VELANDRA_LUA_DIR}/patched.stamp" ${velandra_lua_copies}
  COMMAND "${CMAKE_COMMAND}"
          -DLUA_PRISTINE=${VELANDRA_LUA_PRISTINE}
          -DLUA_PATCH=${VELANDRA_LUA_PATCH}
          -DLUA_OUT=${VELANDRA_LUA_DIR}
          -DLUA_STAMP=${VELANDRA_LUA_DIR}/patched.stamp
          -P "${CMAKE_SOURCE_DIR}/engine/script/lua/prepare.cmake"
  DEPENDS "${VELANDRA_LUA_PATCH}" "${CMAKE_SOURCE_DIR}/engine/script/lua/prepare.cmake"
          ${velandra_lua_inputs}
  COMMENT "Applying the Lua dialect patch"
  VERBATIM)
add_custom_target(velandra_lua51_sources DEPENDS "${VELANDRA_LUA_DIR}/patched.stamp")

add_library(velandra_lua51 STATIC ${velandra_lua_sources})
add_dependencies(velandra_lua51 velandra_lua51_sources)
set_target_properties(velandra_lua51 PROPERTIES LINKER_LANGUAGE C)
# POSIX file functions and dlopen for loadlib, as Debian's lua5.1 has them.
target_compile_definitions(velandra_lua51 PUBLIC LUA_USE_POSIX LUA_USE_DLOPEN)
target_compile_options(velandra_lua51 PRIVATE
  $<$<NOT:$<CONFIG:Debug>>:-O2> -Wno-sign-compare -Wno-unused-parameter -Wno-implicit-fallthrough
  -Wno-misleading-indentation -Wno-address)
target_include_directories(velandra_lua51 SYSTEM PUBLIC "${VELANDRA_LUA_SRC}" "${VELANDRA_LUA_DIR}/etc")
target_link_libraries(velandra_lua51 PUBLIC m ${CMAKE_DL_LIBS})
add_library(dep::lua ALIAS velandra_lua51)
# The stand-alone interpreter, for running scripts and benchmarking.
add_executable(velandra-lua "${VELANDRA_LUA_SRC}/lua.c")
add_dependencies(velandra-lua velandra_lua51_sources)
target_compile_options(velandra-lua PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O2> -Wno-implicit-fallthrough
  -Wno-misleading-indentation -Wno-address)
target_link_libraries(velandra-lua PRIVATE velandra_lua51)

# luabind, against the Lua above. Lua is C, so luabind includes it through
# extern "C" (LUABIND_CPLUSPLUS_LUA stays unset). Its headers are SYSTEM
# includes: their warnings are not ours to fix.
set(VELANDRA_LUABIND_DIR "${VELANDRA_THIRD_PARTY}/luabind")
set(VELANDRA_LUABIND_GEN "${CMAKE_BINARY_DIR}/third_party/luabind-config")
set(LUABIND_NO_ERROR_CHECKING OFF)
set(LUABIND_NO_EXCEPTIONS OFF)
set(LUABIND_CPLUSPLUS_LUA OFF)
set(LUABIND_USE_NOEXCEPT OFF)
set(LUABIND_NOT_THREADSAFE OFF)
set(LUABIND_DYNAMIC_LINK OFF)
set(LUABIND_NO_SCOPED_ENUM OFF)
configure_file("${VELANDRA_LUABIND_DIR}/build_information.hpp.cmake_in"
               "${VELANDRA_LUABIND_GEN}/luabind/build_information.hpp")

file(GLOB velandra_luabind_sources CONFIGURE_DEPENDS "${VELANDRA_LUABIND_DIR}/src/*.cpp")
add_library(velandra_luabind STATIC ${velandra_luabind_sources})
target_include_directories(velandra_luabind SYSTEM PUBLIC
  "${VELANDRA_LUABIND_DIR}" "${VELANDRA_LUABIND_GEN}")
# std::unique_ptr instead of std::auto_ptr, which C++17 dropped; and luabind
# still includes the old <boost/bind.hpp>, which would otherwise warn in every user.
target_compile_definitions(velandra_luabind PUBLIC LUABIND_USE_CXX11 BOOST_BIND_GLOBAL_PLACEHOLDERS)
target_compile_options(velandra_luabind PRIVATE -Wno-cast-function-type)
target_link_libraries(velandra_luabind PUBLIC velandra_lua51 dep::boost)
add_library(dep::luabind ALIAS velandra_luabind)
