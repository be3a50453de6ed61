// Spelling: a picture, its word as a row of letter tiles with some of them
// darkened, and a tray of ten letters; the child drags the missing letters
// into place. Four complete words open the win layer; the place in the word
// list is kept between visits.
#pragma once
#include <string>
#include <vector>

#include "pollywick/math.h"
#include "pollywick/script.h"

namespace pw {
class SceneObject;
class AudioClip;
struct Template;
}  // namespace pw
struct TouchEventData;

class Game7_Words : public pw::Script {
 public:
  Game7_Words();

  pw::ObjectRef WinLayer;
  bool STOP_GAME = true;
  pw::ImageRef progress;
  std::vector<std::string> _imatge_lletres;   // picture paths, letter-table order
  std::vector<std::string> _imatge_paraules;  // picture paths, word order
  int ACIERTOS = 0;
  int ACIERTOS_TO_WIN = 0;
  int TOTAL_LEVELS = 137;
  int LEVEL = 0;
  float SCALE_TOUCH = 0;
  pw::ImageRef imatge_paraula;
  pw::ObjectRef zona_crear_objetos;
  pw::ObjectRef zona_lletres_touch;
  std::vector<pw::Vec3> pos_inicial_lletres = std::vector<pw::Vec3>(10);
  pw::Template* prefabLletra = nullptr;
  std::vector<pw::ObjectRef> listaObjetos;
  pw::Color colorMascara{0, 0, 0, 0.8f};
  pw::Color colorAjuda{0.1f, 0.1f, 0.1f, 0.8f};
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
  std::vector<std::vector<std::string>> _paraules;  // [IDIOMA - 1][word number], letter keys
  int _TOTAL_LLETRES_DICCIONARI = 42;
  int _TOTAL_LLETRES_DICCIONARI_ANGLES = 26;
  std::vector<int> _array_lletres_char;
  // Optional: a hand that shows the first word's first drag (shell/Instruction.h).
  pw::ObjectRef demoHand;

  // The word shown on the first visit: "LIPS".
  static constexpr int kFirstWord = 86;
  static constexpr int kTrayLetters = 10;
  static constexpr float kWordGain = 0.26f;

  void onEnable() override;
  void onDisable() override;
  void start() override;

  void init();
  void addLletra(char16_t lletra);
  int getPosLletra(char16_t lletra) const;
  void llegirTamanyLletra();
  void btnHelp();
  void btnSoParaula();

  void OnTouchBegin(TouchEventData& eventData);
  void OnTouchMove(TouchEventData& eventData);
  void OnTouchEnd(TouchEventData& eventData);

  pw::Routine restart(float time);
  pw::Routine openWinLayer(float time);

  // The tray letter of child index i as dealt (the held one is drawn on top,
  // so child order changes while it is held).
  pw::SceneObject* touchLetter(int i) const;
  // The image whose colour is a letter piece's state.
  static pw::SceneObject* stateOf(pw::SceneObject* piece);

 private:
  int row() const;
  void advanceLevel();
  void layoutRow();
  void returnToTray(int i);
  void celebrate(pw::SceneObject* piece, const char* state);

  std::string wordListError_;
  bool ready_ = false;      // the start found what it needs and dealt
  float sizedAtScale_ = 0;  // canvas scale of the last size reading
  std::vector<pw::ObjectRef> tray_;
  std::vector<pw::Vec2> trayShadow_;
  bool demoShown_ = false;
};
