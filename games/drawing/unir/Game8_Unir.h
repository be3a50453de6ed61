// Connect the dots: the child touches numbered points in order, each spoken
// as it is reached and joined by a line that follows the finger; the last one
// closes the outline and the picture it drew fades in. Three pictures win.
#pragma once
#include <string>
#include <vector>

#include "pollywick/math.h"
#include "pollywick/script.h"

namespace pw {
class SceneObject;
class AudioClip;
struct LineDrawer;
}  // namespace pw
struct TouchEventData;

class Game8_Unir : public pw::Script {
 public:
  static constexpr int kPoints = 17;
  static constexpr float kLevelGain = 0.34f;

  pw::ObjectRef WinLayer;
  bool STOP_GAME = true;
  pw::ImageRef progress;
  std::vector<std::string> _imatges;  // picture paths; picture number n is entry n - 1
  int NEXT_POINT = 0;
  int POINTS_TO_WIN = 0;
  int TOTAL_LEVELS = 131;
  int LEVEL = 0;
  std::vector<int> _ARRAY_FITXES;
  pw::ImageRef imatge;
  pw::ObjectRef zona_crear_puntos;
  pw::ObjectRef btnHelpCollider;  // the help button's object; its collider is what counts
  pw::ObjectRef lineRenderer;     // the object that carries the line drawer
  pw::Vec3 posWorld;
  std::vector<pw::AudioClip*> arraySonidoNumeros;
  pw::AudioClip* soundComplete = nullptr;
  pw::PlayerRef audioSrc;
  // A soft glow under the point to touch next, so a child who cannot read
  // numbers yet still sees where to go.
  pw::ObjectRef marcaSiguiente;
  // A wider pale line under the drawn one, so it reads on any picture.
  pw::ObjectRef lineaFondo;
  // A short burst of stars over the finished picture.
  pw::ObjectRef celebracion;
  // The sheet of paper the square is drawn on.
  pw::ObjectRef hoja;
  // The picture's word, said as it appears.
  pw::AudioClip* soundPalabra = nullptr;

  Game8_Unir();

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

  void loadLevel();
  void checkTouch(TouchEventData& eventData);
  void checkWin();
  void activeHelp();
  void decirPalabra();
  void pararCelebracion();

  void OnTouchBegin(TouchEventData& eventData);
  void OnTouchMove(TouchEventData& eventData);
  void OnTouchEnd(TouchEventData& eventData);

  pw::Routine restart(float time);
  pw::Routine openWinLayer(float time);

  // Screen pixels of a point of the level table, (x, y) in the unit square.
  static pw::Vec3 toScreen(float x, float y, pw::Vec2 screen);
  // The square's side and its bottom-left corner on that screen, in pixels.
  struct Square {
    float left, bottom, side;
  };
  static Square squareOn(pw::Vec2 screen);
  // Pixels per reference unit of the square: its side against 1080.
  static float squareScale();

 private:
  pw::SceneObject* point(int i) const;
  pw::LineDrawer* line() const;
  void advanceLevel();
  void placeLevel();
  void markNext();
  void syncFondo();
  pw::Vec2 laidOutFor_;
  float lineWidth_ = 0, backWidth_ = 0;
};
