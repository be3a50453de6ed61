// The character's basket: a falling object that enters it is handed to the
// game by its type (its name) and removed.
#pragma once
#include "pollywick/script.h"

namespace pw {
class SceneObject;
}
class Game5_Eggs;

class G5_contact_objects : public pw::Script {
 public:
  // The object that carries the game script; the script is taken from it.
  pw::ObjectRef scripGame5;

  void start() override;
  void onTriggerEnter2D(pw::SceneObject& other) override;
  Game5_Eggs* game() const;
};
