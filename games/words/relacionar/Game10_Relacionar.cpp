/*
 * Runs a game of joining words to pictures by drawing lines. start looks for faults in the scene
 * and then calls init, which deals pictures above and the same items' words below, both slots of a
 * pair named with the same number. Touches go to checkTouch, which anchors one end of a line on a
 * card and lets the other follow the finger until it reaches the opposite zone, where
 * comprobarAcierto judges the pair. ACIERTOS counts the pairs found and also picks the line in
 * use. STOP_GAME pauses play, and CAN_TOUCH asks for the finger to lift between attempts.
 */
#include "Game10_Relacionar.h"

#include <algorithm>

#include "GameHelper.h"
#include "Language.h"
#include "TouchScript.h"
#include "pollywick/animator.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/focus.h"
#include "pollywick/kit.h"
#include "pollywick/line.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/ui.h"
#include "words/wordlist/WordList.h"

namespace {

// The tint of a matched card: its line's colour, mostly white.
pw::Color pale(pw::Color c) { return {c.r * 0.3f + 0.7f, c.g * 0.3f + 0.7f, c.b * 0.3f + 0.7f, 1}; }

}  // namespace

Game10_Relacionar::Game10_Relacionar() {
  // One list for every word game; a missing or broken file is reported at
  // start, where the scene can still be shown.
  if (const WordList* list = WordList::shared(&wordsError_)) _array_words = list->display();
}

void Game10_Relacionar::onEnable() { TouchScript::subscribe(this); }

void Game10_Relacionar::onDisable() { TouchScript::unsubscribe(this); }

void Game10_Relacionar::start() {
  audioSrc = self();
  scaleCanvas = pw::canvasScale();
  // Set going before the checks below, so the INIT object is put away even when the scene turns
  // out to be broken.
  invoke("llevarINIT", 2.6f);
  std::string why = problem();
  if (!why.empty()) {
    pw::log().error("Game10_Relacionar: " + why);
    return;  // STOP_GAME stays true: nothing is dealt and touches do nothing
  }
  // init and checkTouch do nothing until this is set.
  playable_ = true;
  // A child who cannot read hears each word as it is touched and matched.
  std::vector<std::string> spoken;
  for (size_t n = 1; n <= _array_words[0].size(); ++n)
    spoken.push_back("formes/" + std::to_string(row() + 1) + "/" + std::to_string(n));
  // Clip n - 1 speaks item n: with IDIOMA 2, item 5 is "formes/2/5" and sits at index 4.
  arraySonidoParaules = pw::loadClips(spoken);
  // Taken before init tints anything, so an unmatched card can get its own colour back. Index 0 is
  // for words and 1 for pictures.
  if (pw::SceneObject* w = slot(zona_inferior, 0); w && w->image) cardColor_[0] = w->image->color;
  if (pw::SceneObject* p = slot(zona_superior, 0); p && p->image) cardColor_[1] = p->image->color;
  init();
}

// Returns the first fault found as text, or an empty string when play can begin. The order
// matters: the zones are tested before their slots, and the slot messages read the zones' paths.
std::string Game10_Relacionar::problem() const {
  if (!wordsError_.empty()) return wordsError_;
  if (_array_words.size() != static_cast<size_t>(WordList::kLanguages)) return "the word list has no rows";
  if (_imatge_paraules.size() < static_cast<size_t>(ACIERTOS_TO_WIN))
    return std::to_string(_imatge_paraules.size()) + " pictures for boards of " + std::to_string(ACIERTOS_TO_WIN);
  if (!zona_superior || !zona_inferior) return "a zone is missing";
  // init and checkTouch use these parts without testing them again.
  for (int i = 0; i < ACIERTOS_TO_WIN; ++i) {
    pw::SceneObject* p = slot(zona_superior, i);
    pw::SceneObject* w = slot(zona_inferior, i);
    if (!p || !p->collider || !p->child(1) || !p->child(1)->image)
      return "picture slot " + std::to_string(i) + " of \"" + zona_superior->path() +
             "\" needs a collider and a picture as its second child";
    if (!w || !w->collider || !w->child(0) || !w->child(0)->text)
      return "word slot " + std::to_string(i) + " of \"" + zona_inferior->path() +
             "\" needs a collider and a label as its first child";
  }
  if (lineRenderer.size() < static_cast<size_t>(ACIERTOS_TO_WIN)) return "fewer line drawers than pairs";
  for (const pw::ObjectRef& l : lineRenderer)
    if (!l || !l->line || l->line->positionCount() < 2) return "every line drawer needs two points";
  return {};
}

// Finds a slot by its position, which is fixed, while slotNamed below goes by the item number that
// init writes into the name at each deal.
pw::SceneObject* Game10_Relacionar::slot(const pw::ObjectRef& zone, int i) const {
  return zone && i >= 0 ? zone->child(static_cast<size_t>(i)) : nullptr;
}

pw::SceneObject* Game10_Relacionar::slotNamed(const pw::ObjectRef& zone, int number) const {
  return zone ? zone->findChild(std::to_string(number)) : nullptr;
}

// Null for a position without a drawer; callers then go on without drawing.
pw::LineDrawer* Game10_Relacionar::line(int pos) const {
  if (pos < 0 || pos >= static_cast<int>(lineRenderer.size())) return nullptr;
  pw::SceneObject* o = lineRenderer[static_cast<size_t>(pos)].get();
  return o ? o->line.get() : nullptr;
}

// A screen-space canvas: the camera maps screen pixels to the same world pixels.
pw::Vec3 Game10_Relacionar::toWorld(pw::Vec3 screen) { return {screen.x, screen.y, 0}; }

// The middle of the card's upper edge, where a line meets a word. With a height of 120 and a
// canvas scale of 0.5, that is 30 pixels above the card's position.
pw::Vec3 Game10_Relacionar::wordAnchor(const pw::SceneObject& s) const {
  pw::Vec3 p = s.position();
  return toWorld({p.x, p.y + s.size().y * 0.5f * scaleCanvas, p.z});
}

// A fixed 110 canvas units below the picture card, so 55 pixels at a scale of 0.5. The line
// therefore runs between the facing sides of the two zones.
pw::Vec3 Game10_Relacionar::pictureAnchor(const pw::SceneObject& s) const {
  pw::Vec3 p = s.position();
  return toWorld({p.x, p.y - 110 * scaleCanvas, p.z});
}

// Rows are IDIOMA - 1; like the result layer, any other code reads as Portuguese.
int Game10_Relacionar::row() { return GameHelper::IDIOMA == 1 ? 0 : GameHelper::IDIOMA == 2 ? 1 : 2; }

// The spoken word of the slot numbered `number` (picture index + 1).
void Game10_Relacionar::say(int number) {
  if (number >= 1 && number <= static_cast<int>(arraySonidoParaules.size()))
    pw::play(audioSrc, arraySonidoParaules[static_cast<size_t>(number - 1)]);
}

void Game10_Relacionar::animate(pw::SceneObject* s, const char* state) {
  // A state the animator lacks is skipped, so a scene may leave out some of the animations.
  if (s && s->animator && s->animator->states.count(state)) s->animator->play(state);
}

void Game10_Relacionar::tint(pw::SceneObject* s, const pw::Color* pairColor) {
  if (!s || !s->image || !zona_inferior) return;
  // The zone is read from the slot's parent, which decides the colour to return to. A pair colour
  // of (1, 0.5, 0) gives (1, 0.85, 0.7); null restores the card's own.
  const pw::Color& card = cardColor_[s->parent() == zona_inferior.get() ? 0 : 1];
  s->image->color = pairColor ? pale(*pairColor) : card;
}

// The routine takes two arguments, so it is created here and handed over directly instead of being
// started by name with a time.
void Game10_Relacionar::startLimpiar(float time, int pos) {
  startCoroutine("limpiarLineRenderer", limpiarLineRenderer(time, pos));
}

void Game10_Relacionar::init() {
  if (!playable_) return;
  ACIERTOS = 0;
  // The code expects no more pictures than the word table has columns. A
  // picture dealt once in a visit comes back only when all have been dealt,
  // and never on the board right after its own.
  const size_t n = std::min(_imatge_paraules.size(), _array_words[0].size());
  const size_t board = static_cast<size_t>(ACIERTOS_TO_WIN);
  // Marks from earlier boards are kept; new entries start as not dealt.
  dealt_.resize(n, false);
  std::vector<int> order;
  for (size_t k = 0; k < n; ++k)
    if (!dealt_[k]) order.push_back(static_cast<int>(k));
  GameHelper::RandomizeArray(order);
  // Too few are left for a board, so the rest of the pictures are added. With 7 pictures and
  // boards of 3, one is left after two boards; leaving out the last 3 shown adds 3 more, which is
  // enough. In general n - board remain, hence the need for 2 * board pictures. With fewer, the
  // last board's pictures are let in again.
  if (order.size() < board) {
    // The last few of this round first, then a new round.
    const bool spare = n >= 2 * board;
    std::vector<int> round;
    for (size_t k = 0; k < n; ++k) {
      const bool left = !dealt_[k];
      const bool justShown =
          spare && std::find(lastBoard_.begin(), lastBoard_.end(), static_cast<int>(k)) != lastBoard_.end();
      if (!left && !justShown) round.push_back(static_cast<int>(k));
    }
    GameHelper::RandomizeArray(round);
    order.insert(order.end(), round.begin(), round.end());
    // The new round starts here, so leftovers dealt on this board are marked below as part of it.
    dealt_.assign(n, false);
  }
  lastBoard_.assign(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(std::min(board, order.size())));
  for (int k : lastBoard_) dealt_[static_cast<size_t>(k)] = true;
  for (int i = 0; i < ACIERTOS_TO_WIN; ++i) {
    pw::SceneObject* s = slot(zona_superior, i);
    // The slot's name becomes the item number, counted from 1, which is what a match compares.
    const int p = order[static_cast<size_t>(i)];
    s->setName(std::to_string(p + 1));
    s->child(1)->image->picture = _imatge_paraules[static_cast<size_t>(p)];
    // Undoes the switching off done when the pair was matched on the board before.
    s->collider->enabled = true;
    say(*s, p);
    tint(s, nullptr);
    animate(s, "Entrar");
  }
  std::vector<int> wordOrder(static_cast<size_t>(ACIERTOS_TO_WIN));
  for (int k = 0; k < ACIERTOS_TO_WIN; ++k) wordOrder[static_cast<size_t>(k)] = k;
  GameHelper::RandomizeArray(wordOrder);
  for (int i = 0; i < ACIERTOS_TO_WIN; ++i) {
    pw::SceneObject* s = slot(zona_inferior, i);
    // The words come from the same items as the pictures, in another order. If order begins 6, 2,
    // 4 and wordOrder is 1, 2, 0, the word slots are named "3", "5" and "7", and the first
    // picture, "7", belongs to the third word.
    const int p = order[static_cast<size_t>(wordOrder[static_cast<size_t>(i)])];
    s->setName(std::to_string(p + 1));
    pw::Text& label = *s->child(0)->text;
    label.text = _array_words[static_cast<size_t>(row())][static_cast<size_t>(p)];
    s->collider->enabled = true;
    say(*s, p);
    label.text = upperCaseWord(label.text);
    tint(s, nullptr);
    animate(s, "Entrar");
  }
  STOP_GAME = false;
}

// A card that keys or a switch reach says its word, the picture's as the word's.
void Game10_Relacionar::say(pw::SceneObject& slot, int picture) {
  // Takes the picture's index from 0, whereas the spoken words are numbered from 1.
  if (slot.focus) slot.focus->voice = pw::loadClip(Language::spokenWord(picture + 1));
}

void Game10_Relacionar::OnTouchBegin(TouchEventData& eventData) {
  // Once a card has been reached, the other fingers are ignored until that finger lifts.
  if (dedo_ != -1 && eventData.fingerId != dedo_) return;
  if (!STOP_GAME && CAN_TOUCH) checkTouch(eventData);
}

void Game10_Relacionar::OnTouchMove(TouchEventData& eventData) {
  if (dedo_ != -1 && eventData.fingerId != dedo_) return;
  // A drag may also begin here, when a finger that went down on empty ground slides onto a card.
  if (!STOP_GAME && CAN_TOUCH) checkTouch(eventData);
}

void Game10_Relacionar::OnTouchEnd(TouchEventData& eventData) {
  if (dedo_ != -1 && eventData.fingerId != dedo_) return;
  dedo_ = -1;
  // No end is free any more. After a match ACIERTOS has moved on, so this clears the mark that
  // checkTouch left on the next line.
  puntsLineRenderer[static_cast<size_t>(ACIERTOS)] = -1;
  // An unfinished line is wiped at once. While STOP_GAME is set a judged pair is still being
  // shown, and its own routines take care of the line.
  if (!STOP_GAME) startLimpiar(0, ACIERTOS);
  // Allows the next attempt: after a judged pair the finger has to lift before cards answer again.
  CAN_TOUCH = true;
}

void Game10_Relacionar::checkTouch(TouchEventData& eventData) {
  if (STOP_GAME || !playable_) return;
  // Read again at every touch: the window may have been resized since start.
  scaleCanvas = pw::canvasScale();
  // The entry names the line's free end: -1 for no line yet, 1 after a word was touched, 0 after a
  // picture. It is read afresh each time because comprobarAcierto can change ACIERTOS in the
  // middle of the loop.
  auto entry = [this] { return puntsLineRenderer[static_cast<size_t>(ACIERTOS)]; };
  bool hit = false;
  for (int i = 0; i < ACIERTOS_TO_WIN; ++i) {
    pw::SceneObject* word = slot(zona_inferior, i);
    // With a line begun at a word, words are passed over, so sliding across its neighbours does
    // not restart it. Pictures work the same way below.
    if (entry() != 1 && pw::hitTest(word, eventData.position)) {
      pw::LineDrawer* l = line(ACIERTOS);
      pw::play(audioSrc, soundTouch);
      animate(word, "Tocar");
      piezasTocadas[0] = pw::nameNumber(word->name());
      posWorld = wordAnchor(*word);
      if (l) l->setPosition(0, {posWorld.x, posWorld.y, 0});
      // A first card puts both ends on its anchor, so the line has no length until the finger
      // moves. A second card completes the line and is judged.
      if (entry() == -1) {
        if (l) l->setPosition(1, posWorld);
        say(piezasTocadas[0]);
      } else {
        comprobarAcierto();
      }
      // Written after the judging, so following a match it lands on the next line's entry; lifting
      // the finger resets it.
      puntsLineRenderer[static_cast<size_t>(ACIERTOS)] = 1;
      hit = true;
    }
    pw::SceneObject* picture = slot(zona_superior, i);
    if (entry() != 0 && pw::hitTest(picture, eventData.position)) {
      pw::LineDrawer* l = line(ACIERTOS);
      pw::play(audioSrc, soundTouch);
      animate(picture, "Tocar");
      piezasTocadas[1] = pw::nameNumber(picture->name());
      posWorld = pictureAnchor(*picture);
      if (l) l->setPosition(1, {posWorld.x, posWorld.y, 0});
      if (entry() == -1) {
        if (l) l->setPosition(0, posWorld);
        say(piezasTocadas[1]);
      } else {
        comprobarAcierto();
      }
      puntsLineRenderer[static_cast<size_t>(ACIERTOS)] = 0;
      hit = true;
    }
  }
  // The finger takes over the game only on reaching a card, and the line's end stays on the anchor
  // for this touch.
  if (hit) {
    dedo_ = eventData.fingerId;
    return;
  }
  const int free = entry();
  if (free == -1) return;
  posWorld = toWorld({eventData.position.x, eventData.position.y, 0});
  posWorld.z = 0;
  // The entry is the index of the point to move: 1 follows the finger from a word, 0 from a
  // picture.
  if (pw::LineDrawer* l = line(ACIERTOS)) l->setPosition(free, posWorld);
}

// Judges the two numbers in piezasTocadas, word first, and clears them either way. Both flags are
// set at once: STOP_GAME ends with a timed routine, CAN_TOUCH when the finger lifts.
void Game10_Relacionar::comprobarAcierto() {
  STOP_GAME = true;
  CAN_TOUCH = false;
  const int w = piezasTocadas[0], p = piezasTocadas[1];
  if (w == -1 || p == -1 || w != p) {
    pw::play(audioSrc, soundFallo);
    animate(slotNamed(zona_inferior, w), "Fallo");
    animate(slotNamed(zona_superior, p), "Fallo");
    // This routine also reopens play after its second, which is why a miss does not start Resume.
    startLimpiar(1, ACIERTOS);
    piezasTocadas = {-1, -1};
    return;
  }
  pw::SceneObject* word = slotNamed(zona_inferior, w);
  pw::SceneObject* picture = slotNamed(zona_superior, w);
  // Fetched before ACIERTOS goes up, while it still points at the line just drawn; its colour
  // tints both cards.
  const pw::LineDrawer* l = line(ACIERTOS);
  for (pw::SceneObject* s : {word, picture}) {
    if (!s) continue;
    // Takes the matched cards out of play until init deals again.
    if (s->collider) s->collider->enabled = false;
    if (l) tint(s, &l->color);
    animate(s, "Acierto");
  }
  // Also moves on to the next line, so the finished one stays on the screen.
  ACIERTOS += 1;
  pw::play(audioSrc, soundAcierto);
  say(w);
  startCoroutine("Resume", 1);
  piezasTocadas = {-1, -1};
  if (ACIERTOS != ACIERTOS_TO_WIN) return;

  STOP_GAME = true;
  // Reset here and not left to init, because checkTouch uses ACIERTOS as an index as soon as this
  // returns.
  ACIERTOS = 0;
  pw::addProgress(progress, kBoardGain);
  pw::play(audioSrc, soundComplete);
  if (pw::progressFull(progress)) {
    startCoroutine("openWinLayer", 2);
  } else {
    // The three lines are wiped at 2 seconds, ahead of the new deal at 2.5, so no old line lies
    // across new cards.
    startLimpiar(2, 0);
    startLimpiar(2, 1);
    startLimpiar(2, 2);
    startCoroutine("restart", 2.5f);
  }
}

void Game10_Relacionar::llevarINIT() {
  if (INIT) INIT->setActive(false);
}

// pos is fixed when the routine starts, so the right line is wiped even if ACIERTOS changes during
// the wait.
pw::Routine Game10_Relacionar::limpiarLineRenderer(float time, int pos) {
  co_await pw::seconds(time);
  // Both ends go to the same point, which leaves a line without length.
  posWorld = {0, 0, -10};
  if (pw::LineDrawer* l = line(pos)) {
    l->setPosition(0, posWorld);
    l->setPosition(1, posWorld);
  }
  STOP_GAME = false;
}

pw::Routine Game10_Relacionar::restart(float time) {
  co_await pw::seconds(time);
  init();
}

// Reopens play after a match and leaves the finished line in place.
pw::Routine Game10_Relacionar::Resume(float time) {
  co_await pw::seconds(time);
  STOP_GAME = false;
}

pw::Routine Game10_Relacionar::openWinLayer(float time) { return pw::openAfter(time, WinLayer); }

// The child names hold for the scene as loaded; init renames the slots afterwards, so the code
// reaches them by position or by their new numbers.
static const bool registered = pw::ScriptClass<Game10_Relacionar>("Game10_Relacionar")
                                   .field("INIT", &Game10_Relacionar::INIT)
                                   .field("WinLayer", &Game10_Relacionar::WinLayer)
                                   .runtimeField("STOP_GAME", &Game10_Relacionar::STOP_GAME)
                                   .runtimeField("CAN_TOUCH", &Game10_Relacionar::CAN_TOUCH)
                                   .field("progress", &Game10_Relacionar::progress)
                                   .field("_imatge_paraules", &Game10_Relacionar::_imatge_paraules)
                                   .runtimeField("ACIERTOS", &Game10_Relacionar::ACIERTOS)
                                   .runtimeField("ACIERTOS_TO_WIN", &Game10_Relacionar::ACIERTOS_TO_WIN)
                                   .field("zona_superior", &Game10_Relacionar::zona_superior)
                                   .needsChildren({"1/Imatge", "2/Imatge", "3/Imatge"})
                                   .field("zona_inferior", &Game10_Relacionar::zona_inferior)
                                   .needsChildren({"1/Texto", "2/Texto", "3/Texto"})
                                   .runtimeField("scaleCanvas", &Game10_Relacionar::scaleCanvas)
                                   .field("lineRenderer", &Game10_Relacionar::lineRenderer)
                                   .runtimeField("posWorld", &Game10_Relacionar::posWorld)
                                   .runtimeField("puntsLineRenderer", &Game10_Relacionar::puntsLineRenderer)
                                   .runtimeField("piezasTocadas", &Game10_Relacionar::piezasTocadas)
                                   .runtimeField("arraySonidoParaules", &Game10_Relacionar::arraySonidoParaules)
                                   .field("soundTouch", &Game10_Relacionar::soundTouch)
                                   .field("soundAcierto", &Game10_Relacionar::soundAcierto)
                                   .field("soundFallo", &Game10_Relacionar::soundFallo)
                                   .field("soundComplete", &Game10_Relacionar::soundComplete)
                                   .runtimeField("audioSrc", &Game10_Relacionar::audioSrc)
                                   .method("init", &Game10_Relacionar::init)
                                   .method("comprobarAcierto", &Game10_Relacionar::comprobarAcierto)
                                   .method("llevarINIT", &Game10_Relacionar::llevarINIT)
                                   .routine("restart", &Game10_Relacionar::restart)
                                   .routine("Resume", &Game10_Relacionar::Resume)
                                   .routine("openWinLayer", &Game10_Relacionar::openWinLayer);
