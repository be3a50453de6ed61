/*
 * Routes physics(), tweens() and scheduler() to the World last set, or to a static one built on
 * first use.
 */
#include "engine/world.h"

namespace pw {

namespace {
World* gCurrent = nullptr;
}

World& world() {
  if (gCurrent) return *gCurrent;
  static World standalone;
  return standalone;
}

void setCurrentWorld(World* w) { gCurrent = w; }

Physics& physics() { return world().physics; }
Tweens& tweens() { return world().tweens; }
Scheduler& scheduler() { return world().scheduler; }

}  // namespace pw
