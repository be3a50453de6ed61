// The driving game: the road scrolls at every physics step while traffic,
// fuel and slippery swirls come down six lanes; the child steers by tilt or
// arrows. The bar is the car's reserve: it drains, crashes take from it, fuel
// adds to it. After a set number of objects the finish line rolls down and its
// arrival wins; an empty reserve loses.
#pragma once
#include <string>

#include "pollywick/script.h"

namespace pw {
class SceneObject;
class Animator;
struct Template;
class AudioClip;
}  // namespace pw

class Game9_Car : public pw::Script {
 public:
  pw::ObjectRef INIT;
  pw::ObjectRef WinLayer;
  pw::ObjectRef LoseLayer;
  pw::ObjectRef META;
  bool STOP_GAME = false;
  bool FINISH_GAME = false;
  float speed = 20;
  float limit_esquerra = 0;
  float limit_dreta = 0;
  pw::ImageRef progress;
  int COUNT = 0;
  int COUNT_TO_WIN = 50;
  int posSalidaAnteriorLeft = -1;
  int posSalidaAnteriorRight = -1;
  pw::ObjectRef background1;
  pw::ObjectRef background2;
  float velocity = 4;
  pw::ObjectRef car;
  pw::ObjectRef zona_crear_superior;
  pw::ObjectRef zona_crear_superior_lentos;
  pw::Template* prefabObject = nullptr;
  pw::TextRef txtMetres;
  pw::AudioClip* soundStart = nullptr;
  pw::AudioClip* soundGolpe = nullptr;
  pw::AudioClip* soundGiro = nullptr;
  pw::AudioClip* soundClaxon = nullptr;
  pw::AudioClip* soundWin = nullptr;
  pw::PlayerRef audioSrc;
  pw::Ref<pw::Animator> anim;

  // Types with a fixed role; every other type is a crash.
  static constexpr int kBonus = 6;
  static constexpr int kSpin = 7;
  static constexpr float kDrainPerStep = 0.0005f;
  static constexpr float kCrashCost = 0.1f;
  static constexpr float kBonusGain = 0.2f;
  static constexpr float kKeyStep = 50;
  static constexpr float kFinishSeconds = 6.3f;

  void start() override;
  void update() override;
  void fixedUpdate() override;

  void createObject();
  void tocadoObjeto(int tipo);
  void activarMovimiento();
  void stopGame(bool win);
  void llevarINIT();
  pw::Routine openWinLayer(float time);
  pw::Routine openLoseLayer(float time);

 private:
  void followScreen();
  // Steering asks for its state every frame: only a change restarts it.
  void steerState(const char* state);
  float fill() const;
};
