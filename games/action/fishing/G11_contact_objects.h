// The hook: whatever swims into its trigger is handed to the game as a catch,
// with the type its name carries.
#pragma once
#include "pollywick/script.h"

namespace pw {
class SceneObject;
}

class G11_contact_objects : public pw::Script {
 public:
  // The object that carries the game script: a scene that names none fails
  // to load. The script is taken from it at each contact.
  pw::ObjectRef scripGame;

  void onTriggerEnter2D(pw::SceneObject& other) override;
};
