/*
 * Deals one word at a time as a row of letter tiles, darkens some of them and fills a tray of ten
 * letters with the ones needed plus random others. Construction loads the tables, start checks
 * them and the scene, and init deals a board; until start has succeeded, ready_ and STOP_GAME keep
 * dealing and touch shut. A touch then runs begin, move and end on the one held letter, and the
 * drop compares object names, while a tile's colour says whether it still waits for its letter.
 * When the count of right drops reaches the target, a timed routine either deals the next word or
 * opens the win layer. LEVEL ties it together: it indexes words, pictures and clips alike, and is
 * stored in the settings on each advance.
 */
#include "Game7_Words.h"

#include <algorithm>
#include <string>

#include "GameHelper.h"
#include "Instruction.h"
#include "Language.h"
#include "TouchScript.h"
#include "pollywick/animator.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/focus.h"
#include "pollywick/kit.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/random.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"
#include "words/wordlist/WordList.h"

namespace {
const char* const kStoreKey = "GAME7_WORDS";
// The word row: the widest a letter piece gets, and the gap between pieces.
constexpr float kMaxPiece = 160;
constexpr float kPieceGap = 14;
constexpr float kSpaceShare = 0.5f;
// A dropped letter glides home rather than jumping.
constexpr float kGlideSeconds = 0.22f;
constexpr float kHeldShadow = -18;
// Enough passes to place six hidden letters many times over; only reached if
// the random draws keep overwriting one another.
constexpr int kMaxPasses = 1000;
}  // namespace

Game7_Words::Game7_Words() {
  // Without a list both tables stay empty and wordListError_ keeps the reason; start sees the
  // wrong sizes, logs it and stops there.
  if (const WordList* list = WordList::shared(&wordListError_)) {
    _paraules = list->letterKeys();
    _array_lletres_char = list->letters();
  }
  // Index p here is the position in the letter table and i below is the word number, so a position
  // from getPosLletra or a LEVEL picks its picture directly.
  for (int p = 0; p < _TOTAL_LLETRES_DICCIONARI; ++p) _imatge_lletres.push_back(letterPicture(p));
  for (int i = 0; i < TOTAL_LEVELS; ++i) _imatge_paraules.push_back(wordPicture(i));
}

void Game7_Words::onEnable() { TouchScript::subscribe(this); }
void Game7_Words::onDisable() { TouchScript::unsubscribe(this); }

// A language code outside 1..3 (a hand-edited "LANGUAGE") reads English
// rather than past the table.
int Game7_Words::row() const { return GameHelper::IDIOMA >= 1 && GameHelper::IDIOMA <= 3 ? GameHelper::IDIOMA - 1 : 0; }

// Reads the list cached by start instead of the zone's children. An index outside it gives null,
// as does each index before start has filled the list.
pw::SceneObject* Game7_Words::touchLetter(int i) const {
  if (i < 0 || i >= static_cast<int>(tray_.size())) return nullptr;
  return tray_[static_cast<size_t>(i)].get();
}

// Null in, null out, and null too when the first child has no image, so callers can pass any piece
// and test just the result.
pw::SceneObject* Game7_Words::stateOf(pw::SceneObject* piece) {
  pw::SceneObject* first = piece ? piece->child(0) : nullptr;
  return first && first->image ? first : nullptr;
}

// Checks everything init relies on before dealing. Each early return leaves ready_ false, which
// makes init do nothing, and STOP_GAME true, which makes the touch handlers ignore every finger.
void Game7_Words::start() {
  audioSrc = self();

  // Only this game writes the key, but a hand-edited or damaged settings file
  // can hold anything: such a value starts where a first visit does.
  pw::Settings& store = pw::settings();
  LEVEL = kFirstWord;
  if (store.hasKey(kStoreKey)) {
    const int stored = store.getInt(kStoreKey, kFirstWord);
    if (stored >= 0 && stored < TOTAL_LEVELS)
      LEVEL = stored;
    else
      pw::log().warn("Game7_Words: the stored " + std::string(kStoreKey) + " " + std::to_string(stored) +
                     " is not a word number 0.." + std::to_string(TOTAL_LEVELS - 1) + "; starting at word " +
                     std::to_string(kFirstWord));
  }

  const size_t words = static_cast<size_t>(TOTAL_LEVELS);
  // The sizes must match exactly because init indexes the word row with LEVEL and the letter table
  // with shuffled positions without testing them again.
  if (_paraules.size() != static_cast<size_t>(WordList::kLanguages) ||
      std::any_of(_paraules.begin(), _paraules.end(), [&](auto& r) { return r.size() != words; }) ||
      _array_lletres_char.size() != static_cast<size_t>(_TOTAL_LLETRES_DICCIONARI)) {
    pw::log().error("Game7_Words: no word list, the game does not start: " +
                    (wordListError_.empty() ? std::string("words/words.json holds no usable list") : wordListError_));
    return;
  }
  // Only a warning: each use of a picture tests its index first, so the game can be played with
  // blanks.
  if (_imatge_paraules.size() < words || _imatge_lletres.size() < static_cast<size_t>(_TOTAL_LLETRES_DICCIONARI))
    pw::log().warn("Game7_Words: " + std::to_string(_imatge_paraules.size()) + " word pictures and " +
                   std::to_string(_imatge_lletres.size()) + " letter pictures; missing ones stay blank");

  tray_.clear();
  trayShadow_.clear();
  for (int i = 0; i < kTrayLetters; ++i) {
    pw::SceneObject* t = zona_lletres_touch ? zona_lletres_touch->child(static_cast<size_t>(i)) : nullptr;
    if (!t || !t->image || !t->collider) {
      pw::log().error("Game7_Words: touch letter " + std::to_string(i) +
                      " of the tray is missing or lacks an image or a collider; the game does not start");
      return;
    }
    // Cached in child order, once. Lifting a letter changes its sibling index, so asking the zone
    // for child i during a drag could give a different letter.
    tray_.emplace_back(t);
    trayShadow_.push_back(t->image->shadowOffset);
    // Home positions are kept in the same space as the finger positions that OnTouchMove assigns;
    // returnToTray refreshes them when the letter has a layout.
    pos_inicial_lletres[static_cast<size_t>(i)] = t->position();
  }

  // Every spoken word now, so play never waits for a file.
  std::vector<std::string> paths;
  // Files count from 1 and LEVEL from 0, so clip LEVEL comes from number LEVEL + 1. The test is
  // true just for language codes 1 to 3: with code 5, row() is 0 but 5 - 1 is 4, so the fixed
  // folder is used, in step with the word row that row() falls back to.
  for (int n = 1; n <= TOTAL_LEVELS; ++n)
    paths.push_back(row() == GameHelper::IDIOMA - 1 ? Language::spokenWord(n) : "formes/1/" + std::to_string(n));
  arraySonidoParaules = pw::loadClips(paths);

  // Must come before init, which returns at once while this is false.
  ready_ = true;
  init();
}

// Clears the last board and deals the word at LEVEL. The order matters: tiles first, then the
// choice of hidden ones, then a tray that has to contain them, and touch opened last.
void Game7_Words::init() {
  if (!ready_) return;
  if (LEVEL < 0 || LEVEL >= TOTAL_LEVELS) LEVEL = kFirstWord;  // never read past the list
  ACIERTOS = 0;
  for (pw::ObjectRef& piece : listaObjetos) pw::destroy(piece);
  listaObjetos.clear();

  if (imatge_paraula && LEVEL < static_cast<int>(_imatge_paraules.size()))
    imatge_paraula->picture = _imatge_paraules[static_cast<size_t>(LEVEL)];
  if (imatge_paraula && imatge_paraula.object()->animator) imatge_paraula.object()->animator->play("Aparece");

  const std::string& word = _paraules[static_cast<size_t>(row())][static_cast<size_t>(LEVEL)];
  // One byte makes one tile. Going through unsigned char stops sign extension where char is
  // signed: byte 0xC7 becomes 199, not 65479, and so can equal a table entry.
  for (char c : word) addLletra(static_cast<char16_t>(static_cast<unsigned char>(c)));
  layoutRow();

  // A hyphen or a space is shown as it is and never hidden: only letters
  // count, and only letters are hidden.
  std::vector<int> order;
  // Holds positions in the word, which are also tile indexes because a tile is added for each
  // character in turn.
  for (int i = 0; i < static_cast<int>(word.size()); ++i)
    if (!isFixedKey(word[static_cast<size_t>(i)])) order.push_back(i);
  const int length = static_cast<int>(order.size());
  // The upper bound is left out of the draw, so at most half the letters are hidden: a four-letter
  // word gives range(1, 3), that is one or two.
  ACIERTOS_TO_WIN = pw::rng().range(1, length / 2 + 1);
  // After the shuffle the first ACIERTOS_TO_WIN entries are the hidden tiles. The tray check and
  // the demonstration below rely on that same prefix, so the list must not be reordered again.
  GameHelper::RandomizeArray(order);
  for (int i = 0; i < ACIERTOS_TO_WIN && i < static_cast<int>(listaObjetos.size()); ++i)
    if (pw::SceneObject* s = stateOf(listaObjetos[static_cast<size_t>(order[static_cast<size_t>(i)])].get()))
      s->image->color = colorMascara;

  // Turns a tray letter into another one. The name matters most, since the drop compares it with
  // the tile's name; the voice and picture have to change along with it.
  auto show = [this](pw::SceneObject* letter, char key, int picture) {
    letter->setName(std::string(1, key));
    // Reached by keys or a switch, a letter says its name.
    if (const std::string name = letterPhrase(key); letter->focus && !name.empty())
      letter->focus->voice = pw::loadClip(Instruction::clipOf(name));
    if (picture >= 0 && picture < static_cast<int>(_imatge_lletres.size()))
      letter->image->picture = _imatge_lletres[static_cast<size_t>(picture)];
  };
  // Shuffled table positions 0 to 25, of which the first ten are dealt. Taking them from one list,
  // not drawing ten numbers, keeps a position from being dealt twice.
  std::vector<int> pool(static_cast<size_t>(_TOTAL_LLETRES_DICCIONARI_ANGLES));
  for (size_t i = 0; i < pool.size(); ++i) pool[i] = static_cast<int>(i);
  GameHelper::RandomizeArray(pool);
  for (int j = 0; j < kTrayLetters && j < static_cast<int>(pool.size()); ++j) {
    const int p = pool[static_cast<size_t>(j)];
    show(touchLetter(j), static_cast<char>(_array_lletres_char[static_cast<size_t>(p)]), p);
  }

  // Every hidden letter must be on the tray; a replacement may push out one
  // placed before, which the next pass puts back.
  auto onTray = [this](char c) {
    for (int j = 0; j < kTrayLetters; ++j)
      if (touchLetter(j)->name() == std::string(1, c)) return true;
    return false;
  };
  // Ends after a pass that replaces nothing. If A and then B are both written over tray letter 3,
  // the next pass finds A gone and draws a new place for it. A letter hidden twice needs a single
  // tray letter, because that goes home after each drop and can be dragged again.
  for (int pass = 0, changed = 1; changed && pass < kMaxPasses; ++pass) {
    changed = 0;
    for (int i = 0; i < ACIERTOS_TO_WIN; ++i) {
      const char c = word[static_cast<size_t>(order[static_cast<size_t>(i)])];
      if (onTray(c)) continue;
      show(touchLetter(pw::rng().range(0, kTrayLetters)), c, getPosLletra(static_cast<char16_t>(c)));
      changed = 1;
    }
  }

  // Touch opens only now that tiles, colours and tray agree; OnTouchEnd closes it again when the
  // word is complete.
  STOP_GAME = false;
  // The first word of a visit is shown done once: a hand carries the right
  // letter from the tray to its place.
  if (DemoHand* hand = demoHand ? demoHand->script<DemoHand>() : nullptr; hand && !demoShown_ && !order.empty()) {
    demoShown_ = true;
    // The first entry of the shuffled list is a hidden tile, as at least one is hidden, and the
    // passes above have put its letter on the tray.
    const char c = word[static_cast<size_t>(order[0])];
    for (int j = 0; j < kTrayLetters; ++j)
      if (touchLetter(j)->name() == std::string(1, c)) {
        hand->drag(pw::ObjectRef(touchLetter(j)), listaObjetos[static_cast<size_t>(order[0])]);
        break;
      }
  }
  if (LEVEL < static_cast<int>(arraySonidoParaules.size()))
    pw::play(audioSrc, arraySonidoParaules[static_cast<size_t>(LEVEL)]);
  // Tile sizes are read a moment after the deal. A touch that comes before the first reading makes
  // OnTouchBegin read them itself, as sizedAtScale_ is still 0.
  invoke("llegirTamanyLletra", 0.25f);
}

// Adds one tile to the end of the row. A character that is not in the table (position -1) keeps
// the template's own picture, but still gets its name, by which layoutRow recognises a space and
// OnTouchEnd a match.
void Game7_Words::addLletra(char16_t lletra) {
  if (!prefabLletra || !zona_crear_objetos) return;
  const int p = getPosLletra(lletra);
  pw::ObjectRef piece = pw::instantiate(prefabLletra, zona_crear_objetos, {0, 0, 0});
  if (!piece) return;
  piece->setLocalScale({1, 1, 1});
  piece->setPosition({0, 0, 0});
  if (pw::SceneObject* imatge = piece->findChild("imatge");
      imatge && imatge->image && p >= 0 && p < static_cast<int>(_imatge_lletres.size()))
    imatge->image->picture = _imatge_lletres[static_cast<size_t>(p)];
  piece->setName(std::string(1, static_cast<char>(lletra)));
  listaObjetos.push_back(piece);
}

// A plain search of the table; -1 means not found, and callers must test for it before using the
// result as a picture index.
int Game7_Words::getPosLletra(char16_t lletra) const {
  for (size_t i = 0; i < _array_lletres_char.size(); ++i)
    if (_array_lletres_char[i] == static_cast<int>(lletra)) return static_cast<int>(i);
  return -1;
}

// The pieces side by side, centred in the row, as large as the row allows;
// a space between two words takes half a letter's width.
void Game7_Words::layoutRow() {
  if (!zona_crear_objetos || listaObjetos.empty()) return;
  auto share = [](const pw::SceneObject* piece) { return piece && piece->name() == " " ? kSpaceShare : 1.f; };
  float units = 0;
  for (const pw::ObjectRef& p : listaObjetos) units += share(p.get());
  const pw::Vec2 area = zona_crear_objetos->size();
  const float gaps = kPieceGap * static_cast<float>(listaObjetos.size() - 1);
  // The smallest of three limits. Four letters in a row 800 wide and 200 high have gaps of 42,
  // leaving 758 / 4 = 189.5 each, so the cap of 160 decides; eight letters and a space count as
  // 8.5 units with gaps of 112, giving 688 / 8.5, about 81.
  const float side = std::min({kMaxPiece, area.y, (area.x - gaps) / units});
  const pw::Vec2 pivot = zona_crear_objetos->pivot();
  // Local positions are measured from the zone's pivot, so this finds the middle of the area
  // relative to it: 0 for a pivot of 0.5, half the width for a pivot of 0.
  const float cx = (0.5f - pivot.x) * area.x, cy = (0.5f - pivot.y) * area.y;
  float x = cx - (units * side + gaps) / 2;
  for (const pw::ObjectRef& ref : listaObjetos) {
    pw::SceneObject* piece = ref.get();
    const float w = share(piece) * side;
    if (piece) {
      piece->setSize({w, side});
      piece->setLocalPosition({x + w / 2, cy, 0});
      piece->applyLayout();
    }
    // Advances even when the tile is gone, so the remaining ones keep their places.
    x += w + kPieceGap;
  }
}

// Works out how far to enlarge a held letter so that it matches a row tile, and how large the drop
// square is. With a tile of 160, a tray letter of 100 and a canvas scale of 1.5, SCALE_TOUCH is
// 1.6 and _RADIO is 240. With no tiles or no tray the earlier values stay.
void Game7_Words::llegirTamanyLletra() {
  pw::SceneObject* first = listaObjetos.empty() ? nullptr : listaObjetos[0].get();
  pw::SceneObject* letter = touchLetter(0);
  if (!first || !letter) return;
  const float s = std::min(first->size().x, first->size().y);
  const float t = std::min(letter->size().x, letter->size().y);
  if (t > 0) SCALE_TOUCH = s / t;
  _RADIO = s * pw::canvasScale();
  sizedAtScale_ = pw::canvasScale();
}

// Lightens just the tiles still in the mask colour. The help colour also differs from colorNormal,
// so OnTouchEnd goes on accepting letters there.
void Game7_Words::btnHelp() {
  for (pw::ObjectRef& piece : listaObjetos)
    if (pw::SceneObject* s = stateOf(piece.get()); s && s->image->color == colorMascara) s->image->color = colorAjuda;
}

void Game7_Words::btnSoParaula() {
  if (LEVEL >= 0 && LEVEL < static_cast<int>(arraySonidoParaules.size()))
    pw::play(audioSrc, arraySonidoParaules[static_cast<size_t>(LEVEL)]);
}

void Game7_Words::OnTouchBegin(TouchEventData& eventData) {
  // One letter is held at a time: while POS_PIEZA_ACTUAL is set, a second finger can't pick up
  // another.
  if (STOP_GAME || POS_PIEZA_ACTUAL != -1) return;
  // The drop square is in screen pixels: read again if the screen changed.
  if (sizedAtScale_ != pw::canvasScale()) llegirTamanyLletra();
  for (int i = 0; i < static_cast<int>(tray_.size()); ++i) {
    pw::SceneObject* letter = touchLetter(i);
    if (!letter || !pw::hitTest(letter, eventData.position)) continue;
    pw::play(audioSrc, soundTouch);
    POS_PIEZA_ACTUAL = i;
    fingerID = eventData.fingerId;
    // A letter caught while still gliding home must lose that tween first, or it would go on
    // moving and shrinking the letter under the finger.
    stopTween(letter, "vuelta");
    // Before the first size reading the scale is 0, which would make the
    // letter vanish under the finger.
    const float s = SCALE_TOUCH > 0 ? SCALE_TOUCH : 1;
    letter->setLocalScale({s, s, s});
    // Lifted: drawn over the other letters, with a deeper shadow.
    letter->setSiblingIndex(static_cast<int>(letter->parent()->childCount()) - 1);
    letter->image->shadowOffset = {0, kHeldShadow};
    return;
  }
}

void Game7_Words::OnTouchMove(TouchEventData& eventData) {
  if (STOP_GAME || POS_PIEZA_ACTUAL == -1) return;
  if (eventData.fingerId != fingerID) return;
  if (pw::SceneObject* letter = touchLetter(POS_PIEZA_ACTUAL))
    letter->setPosition({eventData.position.x, eventData.position.y, 0});
}

// Judges the drop by the letter's position, sends it home whatever the outcome, and then checks
// whether the word is complete.
void Game7_Words::OnTouchEnd(TouchEventData& eventData) {
  if (POS_PIEZA_ACTUAL == -1 || STOP_GAME) return;
  if (eventData.fingerId != fingerID) return;
  fingerID = -1;

  pw::SceneObject* letter = touchLetter(POS_PIEZA_ACTUAL);
  if (!letter) {
    POS_PIEZA_ACTUAL = -1;
    return;
  }
  const pw::Vec3 p = letter->position();
  const float half = _RADIO / 2;
  for (pw::ObjectRef& ref : listaObjetos) {
    pw::SceneObject* piece = ref.get();
    pw::SceneObject* s = stateOf(piece);
    if (!s) continue;
    const pw::Vec3 c = piece->position();
    // _RADIO is the full side of the square, so half of it lies on each side of the tile's centre:
    // a side of 160 around x = 400 accepts 320 up to but not including 480. Leaving out the far
    // edge keeps squares that just touch from both claiming a drop.
    if (!(c.x - half <= p.x && p.x < c.x + half && c.y - half <= p.y && p.y < c.y + half)) continue;
    // A tile at colorNormal is not waiting for a letter. Skipping it means a filled tile can't
    // raise ACIERTOS a second time.
    if (s->image->color == colorNormal) continue;
    if (letter->name() == piece->name()) {
      pw::play(audioSrc, soundAcierto);
      s->image->color = colorNormal;
      ACIERTOS += 1;
      pw::play(audioSrc, soundAcierto);
      celebrate(piece, "Acierto");
    } else {
      pw::play(audioSrc, soundFallo);
      celebrate(piece, "Fallo");
    }
  }

  returnToTray(POS_PIEZA_ACTUAL);

  if (ACIERTOS == ACIERTOS_TO_WIN) {
    // Set before the waits below, so no touch can change the finished board or count the win
    // twice.
    STOP_GAME = true;
    // Four gains of 0.26 come to 1.04, while three reach only 0.78.
    pw::addProgress(progress, kWordGain);
    pw::play(audioSrc, soundComplete);
    for (pw::ObjectRef& piece : listaObjetos) celebrate(piece.get(), "Completa");
    if (imatge_paraula && imatge_paraula.object()->animator) imatge_paraula.object()->animator->play("Bien");
    if (pw::progressFull(progress)) {
      // Advanced at once here, because no restart follows and the next visit should begin with a
      // new word. In the other branch restart does it after the pause, so until then LEVEL still
      // names the word on screen and the sound button repeats that one.
      advanceLevel();
      startCoroutine("openWinLayer", 2);
    } else {
      startCoroutine("restart", 2.5f);
    }
  }
  POS_PIEZA_ACTUAL = -1;
}

// Back to its place at scale 1, gliding there rather than jumping.
void Game7_Words::returnToTray(int i) {
  pw::SceneObject* letter = touchLetter(i);
  if (!letter) return;
  // After a resize (F11, a turned tablet) the tray is laid out anew: its
  // place then is where the layout puts it, not where it was at start.
  if (letter->hasLayout()) {
    // Applying the layout moves the letter home, which is the way to learn where home is now. Its
    // present place is saved first and put back after, so that the glide starts where the finger
    // let go.
    const pw::Vec3 here = letter->localPosition();
    letter->applyLayout();
    pos_inicial_lletres[static_cast<size_t>(i)] = letter->position();
    letter->setLocalPosition(here);
  }
  const pw::Vec3 from = letter->position(), to = pos_inicial_lletres[static_cast<size_t>(i)];
  const pw::Vec3 fromScale = letter->localScale();
  letter->image->shadowOffset = trayShadow_[static_cast<size_t>(i)];
  // The callbacks run later and capture this reference, testing it each time in case the letter
  // has been destroyed by then.
  pw::ObjectRef ref(letter);
  tweenValue(
      letter, "vuelta", 0, 1, kGlideSeconds, pw::Ease::OutQuad,
      [ref, from, to, fromScale](float t) {
        if (!ref) return;
        ref->setPosition(from + (to - from) * t);
        // What is left of the enlargement shrinks with the distance: from 1.6 the scale is 1.3 at
        // t = 0.5 and 1 at the end.
        const float k = 1 - t;
        ref->setLocalScale(pw::Vec3{1, 1, 1} + (fromScale - pw::Vec3{1, 1, 1}) * k);
      },
      [ref, to, i] {
        if (!ref) return;
        // Sets the exact final values, then restores the child index that OnTouchBegin changed.
        // Doing that only here keeps the letter drawn above its neighbours during the glide.
        ref->setPosition(to);
        ref->setLocalScale({1, 1, 1});
        ref->setSiblingIndex(i);
      });
}

// Does nothing for a null piece, a missing image or animator, or a state the animator lacks, so
// callers needn't test for these.
void Game7_Words::celebrate(pw::SceneObject* piece, const char* state) {
  pw::SceneObject* imatge = piece ? piece->findChild("imatge") : nullptr;
  if (imatge && imatge->animator && imatge->animator->states.count(state)) imatge->animator->play(state);
}

// Wraps after the last word, from 136 back to 0 with 137 words, and stores the result at once, so
// the value written stays within the range start accepts.
void Game7_Words::advanceLevel() {
  LEVEL = (LEVEL + 1) % TOTAL_LEVELS;
  pw::settings().setInt(kStoreKey, LEVEL);
}

// Touch stays closed through the wait, since STOP_GAME is cleared only by init at the end.
pw::Routine Game7_Words::restart(float time) {
  co_await pw::seconds(time);
  advanceLevel();
  init();
}

pw::Routine Game7_Words::openWinLayer(float time) { return pw::openAfter(time, WinLayer); }

// Registers fields and methods under text names during static initialisation. The names passed to
// invoke and startCoroutine above must match the ones given here, so rename both together. The
// required children likewise follow the code: ten tray letters for kTrayLetters, and the "imatge"
// child that addLletra and celebrate look up.
static const bool registered =
    pw::ScriptClass<Game7_Words>("Game7_Words")
        .field("WinLayer", &Game7_Words::WinLayer)
        .runtimeField("STOP_GAME", &Game7_Words::STOP_GAME)
        .field("progress", &Game7_Words::progress)
        .field("_imatge_lletres", &Game7_Words::_imatge_lletres)
        .field("_imatge_paraules", &Game7_Words::_imatge_paraules)
        .runtimeField("ACIERTOS", &Game7_Words::ACIERTOS)
        .runtimeField("ACIERTOS_TO_WIN", &Game7_Words::ACIERTOS_TO_WIN)
        .runtimeField("TOTAL_LEVELS", &Game7_Words::TOTAL_LEVELS)
        .runtimeField("LEVEL", &Game7_Words::LEVEL)
        .runtimeField("SCALE_TOUCH", &Game7_Words::SCALE_TOUCH)
        .field("imatge_paraula", &Game7_Words::imatge_paraula)
        .field("zona_crear_objetos", &Game7_Words::zona_crear_objetos)
        .field("zona_lletres_touch", &Game7_Words::zona_lletres_touch)
        .needsChildren({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})
        .field("prefabLletra", &Game7_Words::prefabLletra)
        .needsChildren({"imatge"})
        .runtimeField("listaObjetos", &Game7_Words::listaObjetos)
        .field("colorMascara", &Game7_Words::colorMascara)
        .field("colorAjuda", &Game7_Words::colorAjuda)
        .field("colorNormal", &Game7_Words::colorNormal)
        .runtimeField("POS_PIEZA_ACTUAL", &Game7_Words::POS_PIEZA_ACTUAL)
        .runtimeField("fingerID", &Game7_Words::fingerID)
        .runtimeField("_RADIO", &Game7_Words::_RADIO)
        .runtimeField("arraySonidoParaules", &Game7_Words::arraySonidoParaules)
        .field("soundTouch", &Game7_Words::soundTouch)
        .field("soundAcierto", &Game7_Words::soundAcierto)
        .field("soundFallo", &Game7_Words::soundFallo)
        .field("soundComplete", &Game7_Words::soundComplete)
        .runtimeField("audioSrc", &Game7_Words::audioSrc)
        .runtimeField("_TOTAL_LLETRES_DICCIONARI", &Game7_Words::_TOTAL_LLETRES_DICCIONARI)
        .runtimeField("_TOTAL_LLETRES_DICCIONARI_ANGLES", &Game7_Words::_TOTAL_LLETRES_DICCIONARI_ANGLES)
        .runtimeField("_array_lletres_char", &Game7_Words::_array_lletres_char)
        .field("demoHand", &Game7_Words::demoHand)
        .method("init", &Game7_Words::init)
        .method("llegirTamanyLletra", &Game7_Words::llegirTamanyLletra)
        .method("btnHelp", &Game7_Words::btnHelp)
        .method("btnSoParaula", &Game7_Words::btnSoParaula)
        .routine("restart", &Game7_Words::restart)
        .routine("openWinLayer", &Game7_Words::openWinLayer);
