// Egg catching: eggs, stones and snakes drop from a line at the top; the
// child steers a character with a basket by tilt or the arrow keys. Eggs fill
// the bar, stones and snakes take from it, and a snake stuns the character
// for two seconds. A full bar opens the win layer.
#pragma once
#include "pollywick/script.h"

namespace pw {
struct Template;
class AudioClip;
}  // namespace pw

class Game5_Eggs : public pw::Script {
 public:
  pw::ObjectRef INIT;
  pw::ObjectRef WinLayer;
  bool STOP_GAME = false;
  float speed = 20;
  float limit_esquerra = 0;
  float limit_dreta = 0;
  pw::ImageRef progress;
  int COUNT = 0;
  pw::ImageRef kid;
  pw::ObjectRef zona_superior;
  pw::Template* prefabObject = nullptr;
  pw::AudioClip* soundPedra = nullptr;
  pw::AudioClip* soundSerp = nullptr;
  pw::AudioClip* soundOu = nullptr;
  pw::PlayerRef audioSrc;

  // What each kind does to the bar: every change is held within 0 .. 1.
  static constexpr float kEggGain = 0.15f;
  static constexpr float kHitCost = 0.1f;
  static constexpr float kStoneEasyRefund = 0.08f;
  static constexpr float kSnakeEasyRefund = 0.05f;
  static constexpr float kStun = 2.f;
  static constexpr float kKeyStep = 50.f;

  void start() override;
  void update() override;

  void createObject();
  void tocadoObjeto(int tipo);
  void activarMovimiento();
  void llevarINIT();
  pw::Routine openWinLayer(float time);

 private:
};
