// Word-picture matching: three pictures above, their three words below in
// another order; the child draws a line with one finger from a word to its
// picture (or back). Three pairs finish a board, three boards the game.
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

class Game10_Relacionar : public pw::Script {
 public:
  Game10_Relacionar();

  pw::ObjectRef INIT;
  pw::ObjectRef WinLayer;
  bool STOP_GAME = true;
  bool CAN_TOUCH = true;
  pw::ImageRef progress;
  std::vector<std::string> _imatge_paraules;  // picture paths, word-list order
  int ACIERTOS = 0;
  int ACIERTOS_TO_WIN = 3;
  pw::ObjectRef zona_superior;
  pw::ObjectRef zona_inferior;
  float scaleCanvas = 0;
  std::vector<pw::ObjectRef> lineRenderer;  // objects with a line drawer
  pw::Vec3 posWorld;
  std::vector<int> puntsLineRenderer = std::vector<int>{-1, -1, -1};
  std::vector<int> piezasTocadas = std::vector<int>{-1, -1};
  std::vector<pw::AudioClip*> arraySonidoParaules;
  pw::AudioClip* soundTouch = nullptr;
  pw::AudioClip* soundAcierto = nullptr;
  pw::AudioClip* soundFallo = nullptr;
  pw::AudioClip* soundComplete = nullptr;
  pw::PlayerRef audioSrc;
  // [IDIOMA - 1][column], display form, from the shared word list.
  std::vector<std::vector<std::string>> _array_words;

  // What the pieces of a board add to the bar.
  static constexpr float kBoardGain = 0.34f;

  void onEnable() override;
  void onDisable() override;
  void start() override;

  void init();
  void checkTouch(TouchEventData& eventData);
  void comprobarAcierto();
  void llevarINIT();

  void OnTouchBegin(TouchEventData& eventData);
  void OnTouchMove(TouchEventData& eventData);
  void OnTouchEnd(TouchEventData& eventData);

  pw::Routine limpiarLineRenderer(float time, int pos);
  pw::Routine restart(float time);
  pw::Routine Resume(float time);
  pw::Routine openWinLayer(float time);

 private:
  void say(pw::SceneObject& slot, int picture);
  // Why the game cannot be played, empty when it can: checked once at start.
  std::string problem() const;
  pw::SceneObject* slot(const pw::ObjectRef& zone, int i) const;
  pw::SceneObject* slotNamed(const pw::ObjectRef& zone, int number) const;
  pw::LineDrawer* line(int pos) const;
  pw::Vec3 wordAnchor(const pw::SceneObject& s) const;
  pw::Vec3 pictureAnchor(const pw::SceneObject& s) const;
  static pw::Vec3 toWorld(pw::Vec3 screen);
  void say(int number);
  static int row();
  // The look of a piece: a short animation, and its card tinted once matched.
  void animate(pw::SceneObject* s, const char* state);
  void tint(pw::SceneObject* s, const pw::Color* pairColor);
  void startLimpiar(float time, int pos);

  std::string wordsError_;
  bool playable_ = false;
  // The finger drawing the line, -1 when none: other fingers are ignored
  // meanwhile, so a second hand on the screen cannot drag or drop the line.
  int dedo_ = -1;
  pw::Color cardColor_[2]{{1, 1, 1, 1}, {1, 1, 1, 1}};  // word, picture
  std::vector<bool> dealt_;                             // by picture, this visit
  std::vector<int> lastBoard_;
};
