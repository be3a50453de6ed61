// The counting game: a frog swings by a winding row of numbered lilies; one
// touch makes it jump where its aiming circle points. The right lily says its
// number, the water ends the game, the last lily wins it.
#pragma once
#include <vector>

#include "pollywick/math.h"
#include "pollywick/script.h"

namespace pw {
class SceneObject;
struct Image;
struct Collider;
struct Template;
class AudioClip;
class AudioPlayer;
}  // namespace pw
struct TouchEventData;

class Game1_Frog : public pw::Script {
 public:
  bool _STOP_GAME = false;
  pw::ObjectRef WinLayer;
  pw::ObjectRef LoseLayer;
  pw::ObjectRef granota;
  pw::Ref<pw::Collider> granotaCollider;
  pw::ImageRef granotaCircle;
  pw::Template* prefabNenufar = nullptr;
  pw::ObjectRef zonaNenufar;
  std::vector<pw::ObjectRef> listaNenufar;
  int _MAX_ANGLE_SUP = -60;
  int _MAX_ANGLE_INF = 60;
  int _radio = 230;
  bool _YOU_LOSE = false;
  bool JUMP_OK = false;
  int NEXT_POS = 0;
  pw::ImageRef marcadorSalt;
  pw::ObjectRef limitDreta;
  pw::ObjectRef limitEsquerra;
  float TIME_ROTATE = 3.0f;
  int TOTAL_NENUFARS = 100;
  std::vector<pw::AudioClip*> arraySonidoNumeros;
  pw::AudioClip* soundWater = nullptr;
  pw::AudioClip* soundJump = nullptr;
  pw::PlayerRef audioSrc;
  pw::ImageRef background;
  float scrollSpeed = 1.5f;
  float scrollSpeedNenufar = 1.5f;
  pw::Vec2 savedOffset;

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

  void OnTouchBegin(TouchEventData& data);
  void OnTouchMove(TouchEventData& data);
  void OnTouchEnd(TouchEventData& data);

  void addNenufar();
  void lose();
  void win();
  void enableJump();
  void reajustar();
  pw::Routine openLoseLayer(float time);
  pw::Routine openWinLayer(float time);

 private:
  bool aimHeld_ = false, aimWasOk_ = false;
  float swingAt_ = 0, swingTo_ = 0, swingAngle_ = 0;  // the swing under way
  void RotateGranota(float angle, bool firstTime);
  // With one-switch scanning the frog holds its aim on the next lily until
  // the child presses, and then swings on from there.
  void holdAim(bool hold);
  void MoveGranota();
  void MoveNenufars();
  void onLanding();
  void showCircle(bool show);
  // Lifts the number of lily index `lily` clear of the frog, or puts it back.
  void raiseNumber(int lily, bool up);
  void playState(const char* state);
  pw::SceneObject* circleObject() const;
};
