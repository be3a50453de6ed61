// The top edge balloons must not reach: a balloon entering it bursts into a
// particle effect and is handed back to the game as escaped.
#pragma once
#include "engine/script.h"

namespace pw {
class SceneObject;
struct Prefab;
}  // namespace pw
class Game6_Globos;

class G6_contact_objects : public pw::Script {
 public:
  pw::SceneObject* board = nullptr;
  pw::Prefab* prefabParticle = nullptr;
  // Scene fields name objects, so the scene names the object that carries
  // the game script; the script itself is taken from it at start-up.
  pw::SceneObject* scripGame6 = nullptr;

  void Start() override;
  void OnTriggerEnter2D(pw::SceneObject& other) override;
  Game6_Globos* game() const { return game_; }

 private:
  Game6_Globos* game_ = nullptr;
};
