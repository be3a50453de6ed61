// On the player's car: whatever comes down the road and meets the car is
// handed to the game by its type (its name) and taken off the road.
#pragma once
#include "pollywick/script.h"

namespace pw {
class SceneObject;
}

class G9_contact_objects : public pw::Script {
 public:
  // The object that carries the game script: a scene that names none fails
  // to load. The script is taken from it at each contact.
  pw::ObjectRef scripGame;

  void onTriggerEnter2D(pw::SceneObject& other) override;
};
