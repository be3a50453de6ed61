// The shape puzzle: four shapes wait as dark outlines in the upper zone and
// the same four lie loose below, in another order; the child drags each onto
// its outline. Three complete boards open the win layer. On the hard level
// the loose shapes lie turned.
#pragma once
#include <string>
#include <vector>

#include "pollywick/math.h"
#include "pollywick/script.h"

namespace pw {
class SceneObject;
class AudioClip;
}  // namespace pw
struct TouchEventData;

class Game12_Formes : public pw::Script {
 public:
  pw::ObjectRef WinLayer;
  bool STOP_GAME = true;
  pw::ImageRef progress;
  std::vector<std::string> _imatge_paraules;  // picture paths
  int ACIERTOS = 0;
  int ACIERTOS_TO_WIN = 4;
  float SCALE_TOUCH = 0;
  pw::ObjectRef zona_crear_objetos;
  pw::ObjectRef zona_touch_objetos;
  std::vector<pw::Vec3> pos_inicial_objectes = std::vector<pw::Vec3>(kPieces);
  pw::Color colorMascara{0, 0, 0, 0.8f};
  pw::Color colorNormal{1, 1, 1, 1};
  int POS_PIEZA_ACTUAL = -1;
  int fingerID = -1;
  float _RADIO = 100;
  std::vector<pw::AudioClip*> arraySonidoParaules;
  pw::AudioClip* soundTouch = nullptr;
  pw::AudioClip* soundAcierto = nullptr;
  pw::AudioClip* soundFallo = nullptr;
  pw::AudioClip* soundComplete = nullptr;
  pw::PlayerRef audioSrc;
  // Optional: a hand that shows the first board's first drag (shell/Instruction.h).
  pw::ObjectRef demoHand;

  static constexpr int kPieces = 4;
  static constexpr float kBoardGain = 0.34f;
  // The drop square's side in canvas units, and the held scale.
  static constexpr float kDropSide = 200;
  static constexpr float kHeldScale = 2;
  // How long a dropped piece takes to glide home.
  static constexpr float kGlideSeconds = 0.3f;

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

  void init();

  void OnTouchBegin(TouchEventData& eventData);
  void OnTouchMove(TouchEventData& eventData);
  void OnTouchEnd(TouchEventData& eventData);

  pw::Routine restart(float time);
  pw::Routine openWinLayer(float time);

  // Target j and piece i as the scene had them at start (a held piece is
  // drawn over the others, so the child order changes while it is held).
  pw::SceneObject* target(int j) const;
  pw::SceneObject* piece(int i) const;

 private:
  int used() const;
  void glideHome(int i);
  void popTarget(pw::SceneObject* t, float amount);
  void wiggleTargets();
  void relayout();

  std::vector<pw::ObjectRef> targets_;
  std::vector<pw::ObjectRef> pieces_;
  std::vector<pw::Vec2> restShadow_;
  pw::Vec2 screen_;
  bool demoShown_ = false;
  bool ready_ = false;
};
