// Balloon popping: balloons of six looks rise from a spawn line; a touched
// balloon flies off by the nearer side and fills the bar, one that reaches the
// top edge bursts and empties it a little. A full bar opens the win layer.
// With one-switch scanning the game waits for the child: the balloon in focus
// stops rising, and one that gets away costs nothing.
#pragma once
#include <vector>

#include "pollywick/script.h"

namespace pw {
class SceneObject;
struct Image;
struct Template;
class AudioClip;
class AudioPlayer;
}  // namespace pw
struct TouchEventData;

class Game6_Globos : public pw::Script {
 public:
  pw::ObjectRef WinLayer;
  bool STOP_GAME = false;
  float limit_esquerra = 0;
  float limit_dreta = 0;
  pw::ImageRef progress;
  int COUNT = 0;
  pw::ObjectRef zona_crear_objetos;
  pw::Template* prefabObject = nullptr;
  std::vector<pw::ObjectRef> listaObjetos;
  pw::AudioClip* soundExplosion = nullptr;
  pw::AudioClip* soundAcierto = nullptr;
  pw::PlayerRef audioSrc;
  // Optional: a hand that taps the first balloon in the middle of the sky (shell/Instruction.h).
  pw::ObjectRef demoHand;
  // A caught balloon leaves a sparkle where it was, unlike the escaped one's burst.
  pw::Template* prefabCatch = nullptr;

  // What a catch adds to the bar and an escape takes off it.
  static constexpr float kCatchGain = 0.09f;
  static constexpr float kEscapeCost = 0.05f;

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

  void createObject();
  void tocadoObjeto(int name);
  void eliminarObjeto(int pos, bool touched);

  void OnTouchBegin(TouchEventData& eventData);
  void OnTouchMove(TouchEventData& eventData);
  void OnTouchEnd(TouchEventData& eventData);

  pw::Routine openWinLayer(float time);

 private:
  pw::SceneObject* balloon(int name) const;
  bool demoShown_ = false;
};
