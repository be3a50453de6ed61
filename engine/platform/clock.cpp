/*
 * Holds one process-wide clock, which gameTime exposes for reading only.
 */
#include "pollywick/clock.h"

#include "engine/platform/engine_side.h"

namespace pw {

Time& engineTime() {
  static Time t;
  return t;
}

const Time& gameTime() { return engineTime(); }

}  // namespace pw
