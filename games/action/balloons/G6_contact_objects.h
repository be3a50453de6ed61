// The top edge balloons must not reach: a balloon entering it bursts into a
// particle effect and is handed back to the game as escaped.
#pragma once
#include "pollywick/script.h"

namespace pw {
class SceneObject;
struct Template;
}  // namespace pw
class Game6_Globos;

class G6_contact_objects : public pw::Script {
 public:
  pw::ObjectRef board;
  pw::Template* prefabParticle = nullptr;
  // Scene fields name objects, so the scene names the object that carries
  // the game script; the script itself is taken from it at start-up.
  pw::ObjectRef scripGame6;

  void start() override;
  void onTriggerEnter2D(pw::SceneObject& other) override;
  // Looked up through the handle each time: the game's object may go first.
  Game6_Globos* game() const;
};
