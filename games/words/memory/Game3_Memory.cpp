/*
 * Deals a board of paired cards and runs turns of two. init sets the size, has createBoard make
 * the cards and then spreads the pictures over them; each cover calls onClickCarta with its card's
 * index. The first card of a turn is remembered in posTapa and nameTouch, and the second settles
 * the turn and starts timed routines that mark or close both cards. STOP_GAME locks the board
 * meanwhile, since those routines read posTapa again after their waits.
 */
#include "Game3_Memory.h"

#include <algorithm>
#include <memory>

#include "GameHelper.h"
#include "pollywick/animator.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/kit.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/ui.h"

void Game3_Memory::start() {
  audioSrc = self();
  if (InitLayer) InitLayer->setActive(true);
}

// A picture path without a slash is its own name. Folders play no part in pairing, so equal last
// parts match even from different folders.
std::string Game3_Memory::textureName(const std::string& picture) {
  size_t slash = picture.rfind('/');
  return slash == std::string::npos ? picture : picture.substr(slash + 1);
}

void Game3_Memory::init(int SIZE) {
  // Two start buttons released in the same frame would deal a second board
  // over the first, with a pair list shorter than the card list.
  if (!listaCartas.empty()) return;
  if (InitLayer) InitLayer->setActive(false);
  // The sizes give 12, 20, 28 and otherwise 8 cards. Each product must be even, or one card would
  // have no partner.
  switch (SIZE) {
    case 2:
      COLS = 4;
      ROWS = 3;
      break;
    case 3:
      COLS = 5;
      ROWS = 4;
      break;
    case 4:
      COLS = 7;
      ROWS = 4;
      break;
    default:
      COLS = 4;
      ROWS = 2;
      break;
  }
  ACIERTO_TO_WIN = COLS * ROWS / 2;
  // Fills listaCartas, so it has to run after the size is chosen and before the pictures are
  // handed out.
  createBoard();

  GameHelper::RandomizeArray(texturasCartas);
  const int pairs = ACIERTO_TO_WIN;
  std::vector<int> pares(static_cast<size_t>(COLS * ROWS));
  // Each pair number comes up twice: with 12 cards and 6 pairs, cards 0 and 6 both get 0. The
  // shuffle then scatters them.
  for (size_t i = 0; i < pares.size(); ++i) pares[i] = static_cast<int>(i) % pairs;
  GameHelper::RandomizeArray(pares);

  // The scene is meant to give enough pictures; with too few, pictures repeat
  // (same-name cards still pair) instead of reading past the list.
  if (texturasCartas.size() < static_cast<size_t>(pairs))
    pw::log().warn("Game3_Memory: " + std::to_string(texturasCartas.size()) + " card pictures for " +
                   std::to_string(pairs) + " pairs");
  // Also keeps the remainder below from dividing by zero.
  if (texturasCartas.empty()) return;
  // The remainder wraps a short list: with 5 pictures for 6 pairs, pairs 0 and 5 share picture 0.
  // Its four cards still make two matches, so the win count holds.
  for (size_t k = 0; k < listaCartas.size() && k < pares.size(); ++k) {
    pw::SceneObject* imatge = listaCartas[k]->find("Interior/Imatge");
    if (imatge && imatge->image)
      imatge->image->picture = texturasCartas[static_cast<size_t>(pares[k]) % texturasCartas.size()];
  }
}

void Game3_Memory::createBoard() {
  if (!board || !prefabCarta) return;
  const float w = board->size().x, h = board->size().y;
  if (ROWS <= 0 || COLS <= 0) return;
  // Square cells that fit both ways, with the grid centred in what is left. A board of 800 by 500
  // with 5 columns and 4 rows gives min(160, 125) = 125, so x0 is 87.5 and y0 is 0.
  const float cell = std::min(w / static_cast<float>(COLS), h / static_cast<float>(ROWS));
  const float x0 = (w - cell * static_cast<float>(COLS)) / 2;
  const float y0 = (h - cell * static_cast<float>(ROWS)) / 2;
  for (int r = 0; r < ROWS; ++r) {
    for (int c = 0; c < COLS; ++c) {
      pw::ObjectRef card = pw::instantiate(prefabCarta, board);
      if (!card) return;
      // Numbered row by row, the same order in which cards join the list, so n is also the card's
      // index for carta: row 1, column 2 of 4 is card 6.
      const int n = r * COLS + c;
      card->setName(std::to_string(n));
      card->setLocalScale({1, 1, 1});
      card->setLocalPosition({x0 + cell * static_cast<float>(c), y0 + cell * static_cast<float>(r), 0});
      card->setSize({cell, cell});
      card->applyLayout();  // the cover and face stretch over the new size
      pw::SceneObject* tapa = card->findChild("Tapa");
      // n is captured by value, so each cover reports its own card.
      if (tapa && tapa->button) addClickListener(tapa, [this, n] { onClickCarta(n); });
      listaCartas.push_back(card);
    }
  }
}

// Gives null for -1, the value posTapa starts with, and for any index past the list.
pw::SceneObject* Game3_Memory::carta(int numCarta) const {
  if (numCarta < 0 || numCarta >= static_cast<int>(listaCartas.size())) return nullptr;
  return listaCartas[static_cast<size_t>(numCarta)].get();
}

// A missing card, part or animator is passed over without a message, so the turn goes on without
// that animation.
void Game3_Memory::animate(int numCarta, const char* child, const char* state) {
  pw::SceneObject* card = carta(numCarta);
  pw::SceneObject* part = card ? card->findChild(child) : nullptr;
  if (part && part->animator) part->animator->play(state);
}

// An open or matched card must not count as a card of a new turn. The cover
// also stops being a touch target: folded flat by its animation it would
// otherwise still catch touches along its centre line, over other cards.
void Game3_Memory::coverTakesTouches(int numCarta, bool takes) {
  pw::SceneObject* card = carta(numCarta);
  pw::SceneObject* tapa = card ? card->findChild("Tapa") : nullptr;
  if (!tapa) return;
  if (tapa->button) tapa->button->interactable = takes;
  if (tapa->image) tapa->image->raycastTarget = takes;
}

void Game3_Memory::onClickCarta(int numCarta) {
  if (STOP_GAME) return;
  pw::SceneObject* card = carta(numCarta);
  if (!card) return;  // no such card: nothing to open
  // numTouch is 0 or 1 and picks the half of the turn. It is written before the test below, which
  // compares both halves; a refused second card is simply overwritten by the next click.
  posTapa[static_cast<size_t>(numTouch)] = numCarta;
  if (numTouch == 1 && posTapa[0] == posTapa[1]) {
    pw::log().debug("toca una carta diferente... ");
    return;
  }
  pw::play(audioSrc, soundTouchCarta);
  animate(numCarta, "Tapa", "AbrirTapa");
  animate(numCarta, "Interior", "AbrirCarta");
  coverTakesTouches(numCarta, false);
  pw::SceneObject* imatge = card->find("Interior/Imatge");
  nameTouch[static_cast<size_t>(numTouch)] = imatge && imatge->image ? textureName(imatge->image->picture) : "";

  if (numTouch == 0) {
    numTouch = 1;
    return;
  }
  // Locked before the routines start: a click during their waits would overwrite posTapa and they
  // would animate the wrong cards.
  STOP_GAME = true;
  numTouch = 0;
  if (nameTouch[0] == nameTouch[1]) {
    // The mark comes at 0.8 seconds and the board opens at 1.0, after posTapa has been read.
    // Matched covers are not given their touches back.
    startCoroutine("animacionAcierto", 0.8f);
    startCoroutine("resumeGame", 1.0f);
    ACIERTOS += 1;
    if (ACIERTOS >= ACIERTO_TO_WIN) startCoroutine("openWinLayer", 1.0f);
  } else {
    // The cards close at 0.4 + 0.5 = 0.9 seconds, so the board opens later, at 1.2. Lengthening
    // either wait means moving this one too.
    startCoroutine("animacionFallo", 0.4f);
    startCoroutine("resumeGame", 1.2f);
  }
}

pw::Routine Game3_Memory::animacionAcierto(float time) {
  co_await pw::seconds(time);
  pw::play(audioSrc, soundAcierto);
  animate(posTapa[0], "Interior", "AciertoCarta");
  animate(posTapa[1], "Interior", "AciertoCarta");
}

pw::Routine Game3_Memory::animacionFallo(float time) {
  co_await pw::seconds(time);
  pw::play(audioSrc, soundFallo, 0.5f);
  animate(posTapa[0], "Interior", "FalloCarta");
  animate(posTapa[1], "Interior", "FalloCarta");
  co_await pw::seconds(0.5f);
  for (int n : {posTapa[0], posTapa[1]}) {
    animate(n, "Tapa", "CerrarTapa");
    animate(n, "Interior", "CerrarCarta");
    // Undoes what onClickCarta switched off, so the closed card can be chosen again.
    coverTakesTouches(n, true);
  }
}

pw::Routine Game3_Memory::resumeGame(float time) {
  co_await pw::seconds(time);
  STOP_GAME = false;
}

pw::Routine Game3_Memory::openWinLayer(float time) { return pw::openAfter(time, WinLayer); }

// The child paths listed are the ones the code looks up by name, and the routine names are the
// strings passed to startCoroutine.
static const bool registered = pw::ScriptClass<Game3_Memory>("Game3_Memory")
                                   .runtimeField("COLS", &Game3_Memory::COLS)
                                   .runtimeField("ROWS", &Game3_Memory::ROWS)
                                   .field("prefabCarta", &Game3_Memory::prefabCarta)
                                   .needsChildren({"Tapa", "Interior", "Interior/Imatge"})
                                   .field("board", &Game3_Memory::board)
                                   .field("texturasCartas", &Game3_Memory::texturasCartas)
                                   .field("WinLayer", &Game3_Memory::WinLayer)
                                   .field("InitLayer", &Game3_Memory::InitLayer)
                                   .runtimeField("STOP_GAME", &Game3_Memory::STOP_GAME)
                                   .runtimeField("ACIERTOS", &Game3_Memory::ACIERTOS)
                                   .runtimeField("ACIERTO_TO_WIN", &Game3_Memory::ACIERTO_TO_WIN)
                                   .runtimeField("numTouch", &Game3_Memory::numTouch)
                                   .runtimeField("nameTouch", &Game3_Memory::nameTouch)
                                   .runtimeField("posTapa", &Game3_Memory::posTapa)
                                   .runtimeField("listaCartas", &Game3_Memory::listaCartas)
                                   .field("soundTouchCarta", &Game3_Memory::soundTouchCarta)
                                   .field("soundAcierto", &Game3_Memory::soundAcierto)
                                   .field("soundFallo", &Game3_Memory::soundFallo)
                                   .runtimeField("audioSrc", &Game3_Memory::audioSrc)
                                   .method("init", &Game3_Memory::init)
                                   .method("createBoard", &Game3_Memory::createBoard)
                                   .method("onClickCarta", &Game3_Memory::onClickCarta)
                                   .routine("animacionAcierto", &Game3_Memory::animacionAcierto)
                                   .routine("animacionFallo", &Game3_Memory::animacionFallo)
                                   .routine("resumeGame", &Game3_Memory::resumeGame)
                                   .routine("openWinLayer", &Game3_Memory::openWinLayer);
