// What belongs to one scene: its physics world (gravity included), its tweens,
// its timed routines and delayed calls, and its focus. Made with the scene and dropped with
// it, so nothing one scene set up reaches the next.
#pragma once
#include "engine/core/scheduler.h"
#include "engine/core/tween.h"
#include "engine/physics/physics.h"
#include "engine/runner/focus.h"

namespace pw {

struct World {
  Physics physics;
  Tweens tweens;
  Scheduler scheduler;
  Focus focus;
};

// Makes w the world that physics(), tweens(), scheduler() and focused() answer with;
// null leaves each service to a stand-alone one (unit tests of one service).
void setCurrentWorld(World* w);

}  // namespace pw
