// The hook: whatever swims into its trigger is handed to the game as a catch,
// with the type its name carries.
#pragma once
#include "pollywick/script.h"

namespace pw {
class SceneObject;
}
class Game11_Fisherman;

class G11_contact_objects : public pw::Script {
 public:
  // Scene fields name objects: this one is the object that carries the game.
  pw::ObjectRef scripGame;

  void start() override;
  void onTriggerEnter2D(pw::SceneObject& other) override;
  Game11_Fisherman* game() const;
};
