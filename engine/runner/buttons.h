// Buttons under the fingers: the topmost touch target at a point, and a
// frame's touches turned into presses, releases and clicks, with the squash
// of a pressed button and its sound.
#pragma once
#include <cstdint>
#include <vector>

#include "pollywick/input.h"
#include "pollywick/math.h"

namespace pw {

class SceneObject;

class Buttons {
 public:
  // The topmost touch target at a screen point, as a touch there would meet it.
  static SceneObject* raycast(SceneObject& root, Vec2 screenPoint);
  // Bindings may destroy a button or the whole scene: each is looked up again.
  void dispatch(SceneObject& root, const std::vector<Touch>& touches);
  // Its presses end with the object, unreleased.
  void forget(uint64_t objectId);
  void clear() { presses_.clear(); }

 private:
  struct Press {
    int finger;
    uint64_t objectId;
    Vec3 scale;
  };
  std::vector<Press> presses_;
};

}  // namespace pw
