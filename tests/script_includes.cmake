# Scripts (shell/ and games/) may include only what is meant for them: the
# engine's public folder, one another's headers, the standard library and the
# two libraries the scripts link. Anything else, however it is spelt, is
# refused: a path that climbs out to the engine's insides, an engine header by
# its source path, SDL, Box2D.
#
#   cmake -DROOT=<source root> [-DSCRIPTS=<dir;dir>] -P script_includes.cmake
# SCRIPTS defaults to ROOT/shell and ROOT/games.
cmake_minimum_required(VERSION 3.22)
if(NOT SCRIPTS)
  set(SCRIPTS "${ROOT}/shell" "${ROOT}/games")
endif()
set(public "${ROOT}/engine/include")
set(libraries "nlohmann/json.hpp" "utf8proc.h")
# Made by the build beside the scripts' sources.
set(generated "animal_table.inc")

set(sources "")
foreach(d IN LISTS SCRIPTS)
  file(GLOB_RECURSE found "${d}/*.h" "${d}/*.cpp" "${d}/*.inc")
  list(APPEND sources ${found})
endforeach()

# True when path lies inside one of the scripts' folders.
function(inside_scripts path out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(d IN LISTS SCRIPTS)
    cmake_path(IS_PREFIX d "${path}" NORMALIZE yes)
    if(yes)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

set(bad "")
foreach(f IN LISTS sources)
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include")
  get_filename_component(here "${f}" DIRECTORY)
  foreach(line IN LISTS lines)
    set(ok FALSE)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      set(open "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      if(name MATCHES "^pollywick/[A-Za-z0-9_]+\\.h$" AND EXISTS "${public}/${name}")
        set(ok TRUE)
      elseif(open STREQUAL "<" AND name MATCHES "^[a-z_]+$")
        # The standard library's headers have no extension and no folder.
        set(ok TRUE)
      elseif(open STREQUAL "<" AND name IN_LIST libraries)
        set(ok TRUE)
      elseif(open STREQUAL "\"" AND name IN_LIST generated)
        set(ok TRUE)
      elseif(open STREQUAL "\"" AND NOT name MATCHES "(^|/)\\.\\.(/|$)" AND NOT IS_ABSOLUTE "${name}")
        # Another script's header, found beside this file or from a scripts' folder.
        foreach(base IN ITEMS "${here}" ${SCRIPTS})
          if(NOT ok AND EXISTS "${base}/${name}")
            inside_scripts("${base}/${name}" ok)
          endif()
        endforeach()
      endif()
    endif()
    if(NOT ok)
      file(RELATIVE_PATH rel "${ROOT}" "${f}")
      string(STRIP "${line}" line)
      list(APPEND bad "${rel}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  list(JOIN libraries ", " named)
  message(FATAL_ERROR "scripts may include only pollywick/ headers, other scripts' headers, the standard "
                      "library and ${named}:\n  ${text}")
endif()
