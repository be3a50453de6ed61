// What belongs to one scene: its physics world (gravity included), its tweens,
// its timed routines and delayed calls, and its focus. Made with the scene and dropped with
// it, so nothing one scene set up reaches the next.
#pragma once
#include "engine/focus.h"
#include "engine/physics.h"
#include "engine/scheduler.h"
#include "engine/tween.h"

namespace pw {

struct World {
  Physics physics;
  Tweens tweens;
  Scheduler scheduler;
  Focus focus;
};

// The running scene's world; without an engine (unit tests of one service),
// a stand-alone one.
World& world();
void setCurrentWorld(World* w);

}  // namespace pw
