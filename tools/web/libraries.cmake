# The browser build's libraries, built by tools/web/deps.sh into
# POLLYWICK_WEB_DEPS, under the names the desktop build finds them by.
if(NOT POLLYWICK_WEB_DEPS)
  message(FATAL_ERROR "POLLYWICK_WEB_DEPS must name the folder tools/web/deps.sh built (./dev web does this)")
endif()
set(_deps ${POLLYWICK_WEB_DEPS})

function(pollywick_web_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib ${ARGN})
    if(NOT EXISTS ${_deps}/lib/lib${lib}.a)
      message(FATAL_ERROR "missing ${_deps}/lib/lib${lib}.a: run tools/web/deps.sh ${_deps}")
    endif()
    list(APPEND libs ${_deps}/lib/lib${lib}.a)
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}"
                                           INTERFACE_INCLUDE_DIRECTORIES "${_deps}/include;${_deps}/include/SDL2")
endfunction()

# Order matters for static libraries: users before what they use.
pollywick_web_library(PkgConfig::SDL2 SDL2_image SDL2_ttf SDL2_mixer freetype SDL2)
pollywick_web_library(PkgConfig::VORBISFILE vorbisfile vorbis ogg)
pollywick_web_library(box2d::box2d box2d)
pollywick_web_library(nlohmann_json::nlohmann_json)
pollywick_web_library(PkgConfig::UTF8PROC utf8proc)
set_property(TARGET PkgConfig::UTF8PROC APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS UTF8PROC_STATIC)

# Its libc++ 14 has coroutines only under std::experimental (engine/port.h),
# which clang 14 warns of at every coroutine.
add_compile_options(-Wno-deprecated-experimental-coroutine)
