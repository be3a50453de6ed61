# Scripts (shell/ and games/) reach the engine through engine/api.h and the
# component headers only: loading, stepping, drawing and the per-scene
# services stay with the app and the headless runner.
set(forbidden "engine/engine.h" "engine/headless.h" "engine/render.h" "engine/physics.h" "engine/tween.h"
              "engine/scheduler.h" "engine/world.h" "engine/scene.h" "SDL" "box2d")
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
