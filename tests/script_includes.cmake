# Scripts (shell/ and games/) reach the engine through its public folder,
# engine/include/pollywick/, the only engine folder on their include path.
# What the compiler cannot see is a path that climbs out ("../") to the
# engine's insides, or a library that only the engine may use.
set(forbidden "\"engine/" "../" "SDL" "box2d")
file(GLOB_RECURSE sources "${ROOT}/shell/*.h" "${ROOT}/shell/*.cpp" "${ROOT}/games/*.h" "${ROOT}/games/*.cpp")
set(bad "")
foreach(f IN LISTS sources)
  file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    foreach(h IN LISTS forbidden)
      string(FIND "${line}" "${h}" at)
      if(NOT at EQUAL -1)
        file(RELATIVE_PATH rel "${ROOT}" "${f}")
        list(APPEND bad "${rel}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "scripts include engine internals:\n  ${text}")
endif()
