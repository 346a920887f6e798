# Where each dependency comes from is decided here, once: every library
# is an imported target named dep::<name>.
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Boost REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)

add_library(dep::zlib ALIAS ZLIB::ZLIB)
add_library(dep::png ALIAS PNG::PNG)
add_library(dep::jpeg ALIAS JPEG::JPEG)
add_library(dep::boost ALIAS Boost::headers)
add_library(dep::threads ALIAS Threads::Threads)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
add_library(dep::SDL2 ALIAS PkgConfig::SDL2)
add_library(dep::SDL2_mixer ALIAS PkgConfig::SDL2_MIXER)
add_library(dep::ffmpeg ALIAS PkgConfig::FFMPEG)
add_library(dep::curl ALIAS PkgConfig::CURL)
add_library(dep::freetype ALIAS PkgConfig::FREETYPE)
add_library(dep::vorbisenc ALIAS PkgConfig::VORBISENC)
add_library(dep::X11 ALIAS PkgConfig::X11)

set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
add_library(dep::GL ALIAS OpenGL::GL)
# The SWF player tessellates shape fills with GLU's tessellator.
pkg_check_modules(GLU REQUIRED IMPORTED_TARGET glu)
add_library(dep::GLU ALIAS PkgConfig::GLU)

# Lua (with our dialect) and luabind are built from the fetched sources.
if(EXISTS "${CMAKE_SOURCE_DIR}/cmake/lua.cmake")
  include(cmake/lua.cmake)
endif()
