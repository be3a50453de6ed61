/*
 * Hands the four services pointers into one World, or null to all four together.
 */
#include "engine/runner/world.h"

namespace pw {

void setCurrentWorld(World* w) {
  setCurrentPhysics(w ? &w->physics : nullptr);
  setCurrentTweens(w ? &w->tweens : nullptr);
  setCurrentScheduler(w ? &w->scheduler : nullptr);
  setCurrentFocus(w ? &w->focus : nullptr);
}

}  // namespace pw
