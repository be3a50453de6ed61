// The top edge balloons must not reach: a balloon entering it bursts into a
// particle effect and is handed back to the game as escaped.
#pragma once
#include "pollywick/script.h"

namespace pw {
class SceneObject;
struct Template;
}  // namespace pw

class G6_contact_objects : public pw::Script {
 public:
  pw::ObjectRef board;
  pw::Template* prefabParticle = nullptr;
  // The object that carries the game script: a scene that names none fails
  // to load. The script is taken from it at each contact.
  pw::ObjectRef scripGame6;

  void onTriggerEnter2D(pw::SceneObject& other) override;
};
