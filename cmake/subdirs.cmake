# velandra_add_subdirs(): add every sub-folder (recursively) of the calling
# folder that has a CMakeLists.txt, in sorted order.
function(velandra_add_subdirs)
  file(GLOB_RECURSE lists RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  list(SORT lists)
  foreach(l IN LISTS lists)
    get_filename_component(d "${l}" DIRECTORY)
    if(NOT d MATCHES "(^|/)corpus(/|$)")
      add_subdirectory("${d}")
    endif()
  endforeach()
endfunction()
