// Fishing: swimmers cross the water from both sides while a held finger lets
// the line down and a lifted one reels it up. Whatever meets the hook is
// caught and flies off; fish fill the bar, the other kinds take from it, and
// a full bar opens the win layer.
#pragma once
#include <string>
#include <vector>

#include "pollywick/script.h"

namespace pw {
class SceneObject;
struct Template;
class AudioClip;
}  // namespace pw
struct TouchEventData;

class Game11_Fisherman : public pw::Script {
 public:
  pw::ObjectRef INIT;
  pw::ObjectRef WinLayer;
  bool STOP_GAME = false;
  bool TOUCHED_SCREEN = false;
  pw::ImageRef progress;
  int COUNT = 0;
  float speedDown = 3;
  float speedUp = 5;
  pw::ObjectRef canya;
  pw::ObjectRef zona_crear_izquierda;
  pw::ObjectRef zona_crear_derecha;
  pw::ObjectRef zona_objetos;
  pw::Template* prefabObject = nullptr;
  pw::AudioClip* soundFallo = nullptr;
  pw::AudioClip* soundGrito = nullptr;
  pw::AudioClip* soundAcierto = nullptr;
  pw::AudioClip* soundWin = nullptr;
  pw::PlayerRef audioSrc;
  pw::ObjectRef anim;  // declared for the scene's sake; nothing reads it

  // The forced kinds; every other type is a fish.
  static constexpr int kTypeBoot = 8;
  static constexpr int kTypeJelly = 9;
  static constexpr int kTypeCan = 10;
  // The fixed point a catch flies to, in world pixels.
  static constexpr pw::Vec3 kCatchPoint{0, 400, 0};
  // Where the line stops, in the line's own units.
  static constexpr float kLineMax = 485;
  // With scanning, how near the hook a swimmer stops, in reference units.
  static constexpr float kWaitReach = 24;

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

  void createObject();
  void tocadoObjeto(int tipo, pw::ObjectRef obj);
  void llevarINIT();

  void OnTouchBegin(TouchEventData& eventData);
  void OnTouchMove(TouchEventData& eventData);
  void OnTouchEnd(TouchEventData& eventData);

  pw::Routine openWinLayer(float time);
  pw::Routine ScaleOverTime(float time, pw::ObjectRef obj, pw::Vec3 destinationScale, bool active);

  // Whether this object has been caught already (it counts once).
  bool caught(const pw::SceneObject* obj) const;

 private:
  // One crossing: its move tween, and with one-switch scanning the wait
  // under the line that gives the child time to let it down.
  struct Swimmer {
    pw::ObjectRef obj;
    std::string key;
    pw::Vec3 to;
    float speed = 0;  // pixels a second
    bool waited = false;
    float waitLeft = 0;
  };
  void swim(const pw::ObjectRef& obj, const std::string& key, pw::Vec3 from, pw::Vec3 to, float duration);
  void waitForTheChild(float dt);
  std::vector<Swimmer> swimmers_;
  void setLine(float width, float height);
  void drawLine();
  std::vector<pw::ObjectRef> caught_;
};
