// The memory game: the child picks a board size, then turns over two cards
// per turn; equal pictures stay open, different ones close again, and the win
// layer opens once every pair is found.
#pragma once
#include <string>
#include <vector>

#include "pollywick/script.h"

namespace pw {
class SceneObject;
class AudioClip;
class AudioPlayer;
struct Template;
}  // namespace pw

class Game3_Memory : public pw::Script {
 public:
  int COLS = 4;
  int ROWS = 3;
  pw::Template* prefabCarta = nullptr;
  pw::ObjectRef board;
  std::vector<std::string> texturasCartas;  // picture paths; the name is the last part
  pw::ObjectRef WinLayer;
  pw::ObjectRef InitLayer;
  bool STOP_GAME = false;
  int ACIERTOS = 0;
  int ACIERTO_TO_WIN = 0;
  int numTouch = 0;
  std::vector<std::string> nameTouch = std::vector<std::string>(2);
  std::vector<int> posTapa = std::vector<int>{-1, -1};
  std::vector<pw::ObjectRef> listaCartas;
  pw::AudioClip* soundTouchCarta = nullptr;
  pw::AudioClip* soundAcierto = nullptr;
  pw::AudioClip* soundFallo = nullptr;
  pw::PlayerRef audioSrc;

  void start() override;
  void init(int SIZE);
  void createBoard();
  void onClickCarta(int numCarta);

  pw::Routine animacionAcierto(float time);
  pw::Routine animacionFallo(float time);
  pw::Routine resumeGame(float time);
  pw::Routine openWinLayer(float time);

  // "emoji/cat" -> "cat": two cards pair when these are equal.
  static std::string textureName(const std::string& picture);

 private:
  pw::SceneObject* carta(int numCarta) const;
  void animate(int numCarta, const char* child, const char* state);
  void coverTakesTouches(int numCarta, bool takes);
};
