// The removal zone below the screen: whatever falls into it is destroyed,
// so nothing falls forever.
#pragma once
#include "pollywick/script.h"

namespace pw {
class SceneObject;
}

class G5_delete_objects : public pw::Script {
 public:
  void onTriggerEnter2D(pw::SceneObject& other) override;
};
