// The character's basket: a falling object that enters it is handed to the
// game by its type (its name) and removed.
#pragma once
#include "pollywick/script.h"

namespace pw {
class SceneObject;
}

class G5_contact_objects : public pw::Script {
 public:
  // The object that carries the game script: a scene that names none fails
  // to load. The script is taken from it at each contact.
  pw::ObjectRef scripGame5;

  void onTriggerEnter2D(pw::SceneObject& other) override;
};
