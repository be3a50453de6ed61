/*
 * Runs a drag-and-drop matching board. start checks the scene, records where the pieces rest and
 * calls init, which deals the pictures and names each piece after the target it belongs to. A
 * touch then lifts a piece, drags it and, on release, compares the two names before the piece
 * glides home. A full board leads either to a new deal through restart or to the win layer.
 * STOP_GAME closes the board to touches, while POS_PIEZA_ACTUAL and fingerID tie the held piece to
 * one finger.
 */
#include "Game12_Formes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "GameHelper.h"
#include "Instruction.h"
#include "TouchScript.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/body.h"
#include "pollywick/kit.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/particles.h"
#include "pollywick/random.h"
#include "pollywick/ui.h"

namespace {
// A lifted piece casts a longer shadow.
const pw::Vec2 kHeldShadow{0, -16};
constexpr float kPopSeconds = 0.4f;
constexpr float kAppearSeconds = 0.3f;
constexpr float kSparkleSeconds = 0.25f;
constexpr float kPi = 3.14159265f;

// A shadow offset is turned with its picture: this one falls straight down
// on the screen whatever the piece's turn.
pw::Vec2 downward(const pw::SceneObject& p, pw::Vec2 screenOffset) {
  // The offset is turned back by the piece's own angle. At 90 degrees (0, -16) becomes (-16, 0),
  // which the piece's turn then brings round to straight down.
  const float a = -p.rotation() * kPi / 180;
  return {screenOffset.x * std::cos(a) - screenOffset.y * std::sin(a),
          screenOffset.x * std::sin(a) + screenOffset.y * std::cos(a)};
}
}  // namespace

void Game12_Formes::onEnable() { TouchScript::subscribe(this); }
void Game12_Formes::onDisable() { TouchScript::unsubscribe(this); }

// An index outside the list gives null instead of reading past the end.
pw::SceneObject* Game12_Formes::target(int j) const {
  if (j < 0 || j >= static_cast<int>(targets_.size())) return nullptr;
  return targets_[static_cast<size_t>(j)].get();
}

pw::SceneObject* Game12_Formes::piece(int i) const {
  if (i < 0 || i >= static_cast<int>(pieces_.size())) return nullptr;
  return pieces_[static_cast<size_t>(i)].get();
}

// Targets in use: never more than the zones and the pictures hold.
int Game12_Formes::used() const {
  return std::min({ACIERTOS_TO_WIN, static_cast<int>(targets_.size()), static_cast<int>(pieces_.size()),
                   static_cast<int>(_imatge_paraules.size())});
}

void Game12_Formes::start() {
  audioSrc = self();
  screen_ = pw::screenSize();
  const std::string who = "Game12_Formes on \"" + gameObject().path() + "\": ";
  if (!zona_crear_objetos || !zona_touch_objetos) {
    pw::log().warn(who + "zona_crear_objetos and zona_touch_objetos must be set");
    return;
  }
  // The scene's children are checked by name when it loads; what they carry
  // is checked here, once, so a broken scene says what is wrong and deals nothing.
  for (int i = 0; i < kPieces; ++i) {
    pw::SceneObject* t = zona_crear_objetos->child(static_cast<size_t>(i));
    pw::SceneObject* p = zona_touch_objetos->child(static_cast<size_t>(i));
    if (!t || !t->image) {
      pw::log().warn(who + "target " + std::to_string(i) + " of \"" + zona_crear_objetos->path() + "\" needs an image");
      return;
    }
    if (!p || !p->image || !p->collider || p->collider->shape != pw::ColliderShape::Circle) {
      pw::log().warn(who + "piece " + std::to_string(i) + " of \"" + zona_touch_objetos->path() +
                     "\" needs an image and a circle collider");
      return;
    }
    // Both lists keep the child order, so index i means the same slot later. If a later slot fails
    // its check the lists stay part filled, but ready_ is still false and init and update then do
    // nothing.
    targets_.push_back(t);
    pieces_.push_back(p);
    // Read before init turns any piece: this is the offset as seen on the screen, which downward
    // converts to suit the turn.
    restShadow_.push_back(p->image->shadowOffset);
  }
  if (static_cast<int>(_imatge_paraules.size()) < ACIERTOS_TO_WIN) {
    pw::log().warn(who + std::to_string(_imatge_paraules.size()) + " shape pictures; a board needs " +
                   std::to_string(ACIERTOS_TO_WIN));
    return;
  }
  // glideHome sends pieces to these places, so they are read while the pieces still lie where the
  // scene put them.
  for (int i = 0; i < kPieces; ++i) pos_inicial_objectes[static_cast<size_t>(i)] = piece(i)->position();
  SCALE_TOUCH = kHeldScale;
  // Drops are compared in screen pixels, so the side is scaled: at a canvas scale of 0.5 the
  // 200-unit square is 100 pixels wide.
  _RADIO = kDropSide * pw::canvasScale();
  // Must come before the call below, since init returns at once while this is false.
  ready_ = true;
  init();
}

// A new window size lays the canvas out afresh, which puts every piece back
// on its place in the new layout: the places read at start would send pieces
// off the screen, so they are read again.
void Game12_Formes::update() {
  if (!ready_ || pw::screenSize() == screen_) return;
  screen_ = pw::screenSize();
  relayout();
}

void Game12_Formes::relayout() {
  for (int i = 0; i < kPieces; ++i) {
    pw::SceneObject* p = piece(i);
    if (!p) continue;
    pos_inicial_objectes[static_cast<size_t>(i)] = p->position();
    // The held piece gets its new home too, but keeps its lifted scale and goes on following the
    // finger.
    if (i == POS_PIEZA_ACTUAL) continue;
    // A glide under way still aims at the place it captured when it began, and would end by
    // setting the piece there. Stopping it can leave the scale part way, hence the reset to 1.
    stopTween(p, "vuelta");
    p->setLocalScale({1, 1, 1});
  }
  _RADIO = kDropSide * pw::canvasScale();
}

void Game12_Formes::init() {
  if (!ready_) return;
  ACIERTOS = 0;
  // Target i shows entry i of the shuffled list, and the pieces below read the same entries, so
  // the list must keep its order until the board is dealt.
  GameHelper::RandomizeArray(_imatge_paraules);
  const int n = used();
  for (int i = 0; i < n; ++i) {
    pw::SceneObject* t = target(i);
    t->image->picture = _imatge_paraules[static_cast<size_t>(i)];
    t->image->color = colorMascara;
    popTarget(t, -0.12f);
  }
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  GameHelper::RandomizeArray(order);
  // The name is the link between a piece and its target. With order {2, 0, 3, 1}, piece 0 shows
  // picture 2 and is named "3", which matches the third target. The targets keep their scene
  // names, so these must run from 1 in child order.
  for (int i = 0; i < n; ++i) {
    pw::SceneObject* p = piece(i);
    const int k = order[static_cast<size_t>(i)];
    p->image->picture = _imatge_paraules[static_cast<size_t>(k)];
    // Also makes visible again a piece that was hidden when it was matched on the board before.
    p->image->color = colorNormal;
    p->setName(std::to_string(k + 1));
    if (GameHelper::DIFICULTAD == 2) p->setLocalRotation(static_cast<float>(pw::rng().range(0, 360)));
    // Worked out after the turn above, because downward reads the piece's rotation.
    p->image->shadowOffset = downward(*p, restShadow_[static_cast<size_t>(i)]);
    // The new pieces grow into place.
    pw::ObjectRef ref(p);
    // The tween goes by name so that a touch can stop it; the reference is tested at each step in
    // case the piece is gone.
    tweenValue(p, "aparece", 0.4f, 1, kAppearSeconds, pw::Ease::OutQuad, [ref](float s) {
      if (ref) ref->setLocalScale({s, s, s});
    });
  }
  // Touches stay closed until the whole board is dealt.
  STOP_GAME = false;
  // The first board of a visit shows one piece carried to its outline.
  if (DemoHand* hand = demoHand ? demoHand->script<DemoHand>() : nullptr; hand && !demoShown_ && n > 0) {
    demoShown_ = true;
    // Piece 0 belongs to this target, so the hand shows a correct drag.
    const int k = order[0];
    if (pw::SceneObject* t = target(k)) hand->drag(pw::ObjectRef(piece(0)), pw::ObjectRef(t));
  }
}

void Game12_Formes::OnTouchBegin(TouchEventData& eventData) {
  // One piece at a time: a second finger is ignored while a piece is held.
  if (STOP_GAME || POS_PIEZA_ACTUAL != -1) return;
  for (int i = 0; i < kPieces; ++i) {
    pw::SceneObject* p = piece(i);
    if (!p || !pw::hitTest(p, eventData.position)) continue;
    pw::play(audioSrc, soundTouch);
    POS_PIEZA_ACTUAL = i;
    fingerID = eventData.fingerId;
    // Left running, the glide would pull the piece away from the finger and the growing would
    // overwrite the held scale.
    stopTween(p, "vuelta");
    stopTween(p, "aparece");
    p->setLocalScale({SCALE_TOUCH, SCALE_TOUCH, SCALE_TOUCH});
    // Lifted: over the other pieces, with a longer shadow.
    p->setSiblingIndex(static_cast<int>(p->parent()->childCount()) - 1);
    p->image->shadowOffset = downward(*p, kHeldShadow);
    return;
  }
}

void Game12_Formes::OnTouchMove(TouchEventData& eventData) {
  if (STOP_GAME || POS_PIEZA_ACTUAL == -1) return;
  if (eventData.fingerId != fingerID) return;
  // The piece's centre goes to the finger itself, wherever on the piece the touch began.
  if (pw::SceneObject* p = piece(POS_PIEZA_ACTUAL)) p->setPosition({eventData.position.x, eventData.position.y, 0});
}

void Game12_Formes::OnTouchEnd(TouchEventData& eventData) {
  if (POS_PIEZA_ACTUAL == -1 || STOP_GAME) return;
  if (eventData.fingerId != fingerID) return;
  fingerID = -1;

  pw::SceneObject* held = piece(POS_PIEZA_ACTUAL);
  // With the piece gone there is nothing to send home, but the hold must still end or no later
  // touch could lift a piece.
  if (!held) {
    POS_PIEZA_ACTUAL = -1;
    return;
  }
  const pw::Vec3 p = held->position();
  // The piece's centre is tested against a square around the target. With a side of 200 and a
  // target at x 300, a drop counts from 200 up to but not including 400.
  const float half = _RADIO / 2;
  for (int j = 0; j < ACIERTOS_TO_WIN; ++j) {
    pw::SceneObject* t = target(j);
    if (!t) continue;
    const pw::Vec3 c = t->position();
    if (!(c.x - half <= p.x && p.x < c.x + half && c.y - half <= p.y && p.y < c.y + half)) continue;
    // The colour is the record that an outline is filled, so a filled one is passed over and
    // cannot score twice. For this colorMascara and colorNormal must differ.
    if (t->image->color == colorNormal) continue;
    if (held->name() == t->name()) {
      pw::play(audioSrc, soundAcierto);
      t->image->color = colorNormal;
      // From here the target shows the picture in full colour, and the piece glides home unseen,
      // ready for the next deal.
      held->image->color = {1, 1, 1, 0};
      ACIERTOS += 1;
      pw::play(audioSrc, soundAcierto);
      popTarget(t, 0.22f);
      if (pw::SceneObject* s = t->findChild("Sparkles"); s && s->particles) {
        s->particles->play();
        pw::ObjectRef ref(s);
        // Used as a timer: nothing happens on the way, and the end stops the particles.
        tweenValue(s, "chispas", 0, 1, kSparkleSeconds, pw::Ease::Linear, {}, [ref] {
          if (ref) ref->particles->stop();
        });
      }
    } else {
      pw::play(audioSrc, soundFallo);
    }
  }

  // Matched or not, the piece goes home. This needs the index, so POS_PIEZA_ACTUAL is cleared
  // after it.
  glideHome(POS_PIEZA_ACTUAL);

  if (ACIERTOS == ACIERTOS_TO_WIN) {
    // Stays set until init deals the next board; when the win layer follows instead, no new deal
    // is started here.
    STOP_GAME = true;
    pw::addProgress(progress, kBoardGain);
    pw::play(audioSrc, soundComplete);
    wiggleTargets();
    // Each board adds 0.34, so from empty the bar stands at 0.68 after two boards and passes 1
    // with the third.
    if (pw::progressFull(progress))
      startCoroutine("openWinLayer", 2);
    else
      startCoroutine("restart", 2.5f);
  }
  POS_PIEZA_ACTUAL = -1;
}

// Back to its place at scale 1, gliding there rather than jumping.
void Game12_Formes::glideHome(int i) {
  pw::SceneObject* p = piece(i);
  if (!p) return;
  // Start, end and scale are captured now. A piece dropped at x 400 with its home at 100 and scale
  // 2 is at 250 with scale 1.5 when t is 0.5.
  const pw::Vec3 from = p->position(), to = pos_inicial_objectes[static_cast<size_t>(i)];
  const pw::Vec3 fromScale = p->localScale();
  p->image->shadowOffset = downward(*p, restShadow_[static_cast<size_t>(i)]);
  pw::ObjectRef ref(p);
  tweenValue(
      p, "vuelta", 0, 1, kGlideSeconds, pw::Ease::OutQuad,
      [ref, from, to, fromScale](float t) {
        if (!ref) return;
        ref->setPosition(from + (to - from) * t);
        ref->setLocalScale(fromScale + (pw::Vec3{1, 1, 1} - fromScale) * t);
      },
      [ref, to] {
        if (!ref) return;
        // Sets the exact end values, free of rounding from the steps above.
        ref->setPosition(to);
        ref->setLocalScale({1, 1, 1});
      });
}

// A quick swell and settle (a shrink first when amount is negative).
void Game12_Formes::popTarget(pw::SceneObject* t, float amount) {
  pw::ObjectRef ref(t);
  tweenValue(
      t, "salto", 0, 1, kPopSeconds, pw::Ease::Linear,
      [ref, amount](float k) {
        if (!ref) return;
        // The sine is 0 at both ends and the last factor weakens the later half. At k 0.5 an
        // amount of 0.22 gives 1.165, and -0.12 gives 0.91.
        const float s = 1 + amount * std::sin(kPi * k) * (1 - k * 0.5f);
        ref->setLocalScale({s, s, 1});
      },
      [ref] {
        if (ref) ref->setLocalScale({1, 1, 1});
      });
}

// The finished board dances a little while the tune plays.
void Game12_Formes::wiggleTargets() {
  for (int j = 0; j < used(); ++j) {
    pw::SceneObject* t = target(j);
    pw::ObjectRef ref(t);
    // Each target runs 0.6 radians ahead of the one before, so they do not swing in step.
    const float phase = static_cast<float>(j) * 0.6f;
    tweenValue(
        t, "baile", 0, 1, 1.2f, pw::Ease::Linear,
        [ref, phase](float k) {
          // Two full swings that fade to nothing. The first target peaks at k 0.125 with 9 *
          // 0.875, about 7.9 degrees.
          if (ref) ref->setLocalRotation(9 * std::sin(kPi * 4 * k + phase) * (1 - k));
        },
        [ref] {
          if (ref) ref->setLocalRotation(0);
        });
  }
}

pw::Routine Game12_Formes::restart(float time) {
  // The wait leaves the finished board on view before init covers it with a new one.
  co_await pw::seconds(time);
  init();
}

pw::Routine Game12_Formes::openWinLayer(float time) { return pw::openAfter(time, WinLayer); }

// The strings given to startCoroutine match the routine names here, so a rename must change both.
// The children "1" to "4" are the names that matching compares with the pieces' numbers.
static const bool registered = pw::ScriptClass<Game12_Formes>("Game12_Formes")
                                   .field("WinLayer", &Game12_Formes::WinLayer)
                                   .runtimeField("STOP_GAME", &Game12_Formes::STOP_GAME)
                                   .field("progress", &Game12_Formes::progress)
                                   .field("_imatge_paraules", &Game12_Formes::_imatge_paraules)
                                   .runtimeField("ACIERTOS", &Game12_Formes::ACIERTOS)
                                   .runtimeField("ACIERTOS_TO_WIN", &Game12_Formes::ACIERTOS_TO_WIN)
                                   .runtimeField("SCALE_TOUCH", &Game12_Formes::SCALE_TOUCH)
                                   .field("zona_crear_objetos", &Game12_Formes::zona_crear_objetos)
                                   .needsChildren({"1", "2", "3", "4"})
                                   .field("zona_touch_objetos", &Game12_Formes::zona_touch_objetos)
                                   .needsChildren({"1", "2", "3", "4"})
                                   .runtimeField("pos_inicial_objectes", &Game12_Formes::pos_inicial_objectes)
                                   .field("colorMascara", &Game12_Formes::colorMascara)
                                   .field("colorNormal", &Game12_Formes::colorNormal)
                                   .runtimeField("POS_PIEZA_ACTUAL", &Game12_Formes::POS_PIEZA_ACTUAL)
                                   .runtimeField("fingerID", &Game12_Formes::fingerID)
                                   .runtimeField("_RADIO", &Game12_Formes::_RADIO)
                                   .runtimeField("arraySonidoParaules", &Game12_Formes::arraySonidoParaules)
                                   .field("soundTouch", &Game12_Formes::soundTouch)
                                   .field("soundAcierto", &Game12_Formes::soundAcierto)
                                   .field("soundFallo", &Game12_Formes::soundFallo)
                                   .field("soundComplete", &Game12_Formes::soundComplete)
                                   .runtimeField("audioSrc", &Game12_Formes::audioSrc)
                                   .field("demoHand", &Game12_Formes::demoHand)
                                   .method("init", &Game12_Formes::init)
                                   .routine("restart", &Game12_Formes::restart)
                                   .routine("openWinLayer", &Game12_Formes::openWinLayer);
