// On the player's car: whatever comes down the road and meets the car is
// handed to the game by its type (its name) and taken off the road.
#pragma once
#include "pollywick/script.h"

namespace pw {
class SceneObject;
}
class Game9_Car;

class G9_contact_objects : public pw::Script {
 public:
  // Scene fields name objects, so the scene names the object that carries
  // the game script; the script itself is taken from it when needed.
  pw::ObjectRef scripGame;

  void start() override;
  void onTriggerEnter2D(pw::SceneObject& other) override;
  // Looked up through the handle each time: the game's object may go first.
  Game9_Car* game() const;
};
