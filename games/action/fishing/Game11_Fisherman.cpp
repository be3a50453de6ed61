/*
 * Keeps swimmers crossing the water and scores those that meet the hook. createObject() runs on a
 * repeating timer, names a swimmer after its type and hands it to swim(), whose tween carries it
 * across and destroys it at the far side. The touch handlers set a flag that update() turns into
 * line length. The hook's contact script calls tocadoObjeto(), which lists the object in caught_;
 * from then on the crossing leaves its position alone and ScaleOverTime() moves it. swimmers_
 * holds what waitForTheChild() needs to halt a crossing and resume it at the same pace.
 */
#include "Game11_Fisherman.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "GameHelper.h"
#include "TouchScript.h"
#include "pollywick/animator.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/body.h"
#include "pollywick/clock.h"
#include "pollywick/focus.h"
#include "pollywick/kit.h"
#include "pollywick/line.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/random.h"
#include "pollywick/ui.h"

void Game11_Fisherman::onEnable() { TouchScript::subscribe(this); }

void Game11_Fisherman::onDisable() { TouchScript::unsubscribe(this); }

void Game11_Fisherman::start() {
  audioSrc = self();
  if (GameHelper::DIFICULTAD == 1)
    invokeRepeating("createObject", 1, 2);
  else if (GameHelper::DIFICULTAD == 2)
    invokeRepeating("createObject", 1, 1.5f);
  invoke("llevarINIT", 2.5f);
  drawLine();
}

void Game11_Fisherman::OnTouchBegin(TouchEventData&) { TOUCHED_SCREEN = true; }
void Game11_Fisherman::OnTouchMove(TouchEventData&) { TOUCHED_SCREEN = true; }
void Game11_Fisherman::OnTouchEnd(TouchEventData&) { TOUCHED_SCREEN = false; }

// Counted per frame, as the line always was: its speed follows the frame rate.
void Game11_Fisherman::update() {
  // Comes before the STOP_GAME test so that a swimmer still waiting under the hook is sent on when
  // the game ends.
  waitForTheChild(pw::gameTime().deltaTime);
  if (STOP_GAME || !canya) return;
  // h is the length before this frame's step, and the thresholds fit the default speeds: 482 + 3
  // is exactly 485, and 5 - 5 is exactly 0. A step from beyond either threshold would overshoot,
  // so the second setLine() puts the line on its limit.
  float h = canya->size().y;
  if (TOUCHED_SCREEN) {
    setLine(1, h + speedDown);
    if (h > 482) setLine(1, kLineMax);
  } else {
    setLine(1, h - speedUp);
    if (h < 5) setLine(1, 0);
  }
  drawLine();
}

void Game11_Fisherman::setLine(float width, float height) {
  pw::SceneObject* line = canya.get();
  if (!line) return;
  // The layout keeps the size through a resize, and moves the hook to the end.
  if (pw::RectLayout* l = line->layout()) {
    l->sizeDelta = {width, height};
    line->applyLayout();
  } else {
    line->setSize({width, height});
  }
}

// The line is drawn from the rod's tip (the top of the line's rectangle) to the hook.
void Game11_Fisherman::drawLine() {
  pw::SceneObject* line = canya.get();
  if (!line || !line->line) return;
  pw::SceneObject* hook = line->findChild("Hook");
  pw::Vec2 corners[4];
  line->worldCorners(corners);
  pw::Vec2 top = (corners[2] + corners[3]) * 0.5f;
  // Without a hook the line ends at the middle of the rectangle's lower edge.
  pw::Vec2 end = hook ? hook->position().xy() : (corners[0] + corners[1]) * 0.5f;
  line->line->setPositionCount(2);
  line->line->setPosition(0, {top.x, top.y, 0});
  line->line->setPosition(1, {end.x, end.y, 0});
  // The width follows the canvas scale but stays at 2 or more: scale 1 gives 4, scale 0.25 would
  // give 1 and is raised to 2.
  line->line->width = std::max(2.f, 4 * pw::canvasScale());
}

void Game11_Fisherman::createObject() {
  if (STOP_GAME || !prefabObject || !zona_objetos || !zona_crear_izquierda || !zona_crear_derecha) return;
  // The right zone's two children bound the depth at which swimmers start and end; the left zone's
  // child gives just the x of its side.
  pw::SceneObject* left = zona_crear_izquierda->child(0);
  pw::SceneObject* right = zona_crear_derecha->child(0);
  pw::SceneObject* right2 = zona_crear_derecha->child(1);
  if (!left || !right || !right2) return;
  // COUNT decides the forced kinds, the side and the tween key, so it is raised once the checks
  // have passed.
  COUNT += 1;

  // Built first, so its children can be counted; placed below.
  pw::ObjectRef obj = pw::instantiate(prefabObject, zona_objetos);
  if (!obj) return;
  int tipo = pw::rng().range(1, static_cast<int>(obj->childCount()) - 2);
  float size = pw::rng().range(0.4f, 1.1f);
  // The order settles shared multiples: 35 is a boot, not a jellyfish, and 55 is a jellyfish, not
  // a can. Forced kinds have size 1 instead of the drawn size.
  if (COUNT % 7 == 0) {
    tipo = kTypeBoot;
    size = 1;
  } else if (COUNT % 5 == 0) {
    tipo = kTypeJelly;
    size = 1;
  } else if (COUNT % 11 == 0) {
    tipo = kTypeCan;
    size = 1;
  }

  // Sorted by min and max, so either marker may be the higher one.
  float low = right2->position().y, high = right->position().y;
  float startY = pw::rng().range(std::min(low, high), std::max(low, high));
  float endY = pw::rng().range(std::min(low, high), std::max(low, high));
  // Sides alternate: swimmer 1 starts on the right, swimmer 2 on the left.
  bool fromRight = COUNT % 2 == 1;
  float startX = fromRight ? right->position().x : left->position().x;
  float endX = fromRight ? left->position().x : right->position().x;

  obj->setLocalRotation(0);
  obj->setLocalScale({size, size, size});
  if (!fromRight) {
    pw::log().debug(" - ");
    // A negative x scale mirrors the look for the other direction; ScaleOverTime() keeps that
    // sign.
    obj->setLocalScale({-size, size, size});
  }
  pw::Vec3 start{startX, startY, 0};
  obj->setPosition(start);
  if (pw::SceneObject* look = obj->findChild(std::to_string(tipo))) look->setActive(true);
  obj->setName(std::to_string(tipo));

  // Difficulty 1 stretches the range of 7 to 14 seconds to 12 to 19, so swimmers are slower.
  float duration = pw::rng().range(7.f, 14.f);
  if (GameHelper::DIFICULTAD == 1) duration += 5;
  pw::SceneObject* o = obj.get();
  const pw::Vec3 end{endX, endY, 0};
  // COUNT makes the key differ from swimmer to swimmer; it is stored so that this very tween can
  // be stopped later.
  const std::string key = "MoveObject" + std::to_string(COUNT);
  swim(obj, key, start, end, duration);
  float length = std::hypot(end.x - start.x, end.y - start.y);
  // Speed is distance over time: 1000 pixels in 10 seconds is 100 a second. It is kept because a
  // resumed crossing has a shorter way to go and needs a new duration.
  swimmers_.push_back({obj, key, end, duration > 0 ? length / duration : 0});
  if (tipo == kTypeBoot && o->animator) o->animator->enabled = false;

  // From the 30th swimmer on, both difficulties share a rhythm of 1.25 seconds. The old repeat is
  // cancelled first, or the two would run side by side.
  if (COUNT == 30) {
    cancelInvoke();
    invokeRepeating("createObject", 0, 1.25f);
  }
}

// Used for a new crossing and for resuming a halted one, which passes its present position as the
// start and the same key.
void Game11_Fisherman::swim(const pw::ObjectRef& obj, const std::string& key, pw::Vec3 from, pw::Vec3 to,
                            float duration) {
  tweenVector(
      obj, key, from, to, duration, pw::Ease::Linear,
      [this, obj](pw::Vec3 v) {
        // A catch takes the object over; the crossing only times its end.
        if (obj && !caught(obj.get())) obj->setPosition(v);
      },
      [this, obj] {
        // Drops the catch mark before the object goes; a swimmer that was not caught has no entry,
        // and nothing is erased.
        std::erase(caught_, obj);
        pw::destroy(obj);
      });
}

// One switch: a swimmer that comes under the hook stops there for a few
// scanning steps, long enough to let the line down to it, then swims on.
void Game11_Fisherman::waitForTheChild(float dt) {
  // Crossings that ended have destroyed their objects. Their records go first, because the loop
  // below uses obj without a test.
  std::erase_if(swimmers_, [](const Swimmer& s) { return !s.obj; });
  pw::SceneObject* line = canya.get();
  pw::SceneObject* hook = line ? line->findChild("Hook") : nullptr;
  if (!hook) return;
  const float hookX = hook->position().x;
  const bool scan = pw::scanning() && !STOP_GAME;
  for (Swimmer& s : swimmers_) {
    if (caught(s.obj.get())) continue;
    const pw::Vec3 at = s.obj->position();
    if (s.waitLeft > 0) {
      s.waitLeft -= dt;
      // The wait also ends early when scanning is switched off or the game stops.
      if ((s.waitLeft <= 0 || !scan) && s.speed > 0) {
        s.waitLeft = 0;
        // The rest of the way at the old pace: 300 pixels left at 100 a second take 3 seconds.
        swim(s.obj, s.key, at, s.to, std::hypot(s.to.x - at.x, s.to.y - at.y) / s.speed);
      }
    } else if (scan && !s.waited && std::fabs(at.x - hookX) < kWaitReach * pw::canvasScale()) {
      // Relies on stopTween() not running the tween's end step, which would destroy the swimmer.
      // waited stays true, so a swimmer halts once per crossing.
      stopTween(s.obj, s.key);
      s.waited = true;
      s.waitLeft = 3 * pw::scanStepSeconds();
    }
  }
}

bool Game11_Fisherman::caught(const pw::SceneObject* obj) const {
  return obj && std::find(caught_.begin(), caught_.end(), obj) != caught_.end();
}

void Game11_Fisherman::tocadoObjeto(int tipo, pw::ObjectRef obj) {
  if (STOP_GAME || !obj) return;
  // The hook may meet an object again on its way out: it counts once.
  if (caught(obj.get())) return;
  // Marked before the flight starts: swim() checks this list at each step, and without the mark
  // both movements would set the position.
  caught_.push_back(obj);
  if (obj->collider) obj->collider->enabled = false;

  if (tipo == kTypeJelly) {
    pw::play(audioSrc, soundGrito);
    pw::addProgress(progress, -0.08f);
  } else if (tipo == kTypeBoot) {
    pw::play(audioSrc, soundFallo);
    pw::addProgress(progress, -0.06f);
  } else if (tipo == kTypeCan) {
    pw::play(audioSrc, soundFallo);
    pw::addProgress(progress, -0.02f);
  } else {
    pw::play(audioSrc, soundAcierto);
    pw::addProgress(progress, 0.1f);
    // A fish is worth 0.15 in all on difficulty 1, against 0.1 otherwise.
    if (GameHelper::DIFICULTAD == 1) pw::addProgress(progress, 0.05f);
  }
  // Drawn over the other swimmers while it flies.
  if (obj->parent()) obj->setSiblingIndex(static_cast<int>(obj->parent()->childCount()) - 1);
  // The first of two passes: swell to scale 10 on the way to kCatchPoint, then, because of the
  // true, shrink away.
  startCoroutine("ScaleOverTime", ScaleOverTime(0.4f, obj, {10, 10, 10}, true));

  if (pw::progressFull(progress)) {
    // Further contacts return at the top from now on, so the win is started once.
    STOP_GAME = true;
    pw::play(audioSrc, soundWin);
    startCoroutine("openWinLayer", 3.0f);
  }
}

void Game11_Fisherman::llevarINIT() {
  if (INIT) INIT->setActive(false);
}

pw::Routine Game11_Fisherman::openWinLayer(float time) { return pw::openAfter(time, WinLayer); }

// Moves and scales an object over several frames, from the values it has at the start. With active
// set, a second pass of 0.1 seconds shrinks it to nothing; that pass then hides the object.
pw::Routine Game11_Fisherman::ScaleOverTime(float time, pw::ObjectRef obj, pw::Vec3 destinationScale, bool active) {
  if (!obj) co_return;
  const pw::Vec3 s0 = obj->localScale();
  const pw::Vec3 p0 = obj->position();
  // A mirrored swimmer keeps facing its way as it swells.
  if (s0.x < 0) destinationScale.x = -destinationScale.x;
  float elapsed = 0;
  do {
    // The object is tested again after each wait, because its crossing may end and destroy it
    // between two frames.
    if (!obj) co_return;
    float t = pw::clamp01(time > 0 ? elapsed / time : 1);
    obj->setLocalScale(s0 + (destinationScale - s0) * t);
    obj->setPosition(p0 + (kCatchPoint - p0) * t);
    elapsed += pw::gameTime().deltaTime;
    co_await pw::next_frame();
  } while (elapsed <= time);
  if (!obj) co_return;
  // The second pass reads scale and position afresh, so it goes on from wherever the last frame of
  // the first one left them.
  if (active)
    startCoroutine("ScaleOverTime", ScaleOverTime(0.1f, obj, {0, 0, 0}, false));
  else
    obj->setActive(false);
}

// ScaleOverTime() is not listed because it is started with a ready routine, while createObject,
// llevarINIT and openWinLayer are looked up by these names.
static const bool registered = pw::ScriptClass<Game11_Fisherman>("Game11_Fisherman")
                                   .field("INIT", &Game11_Fisherman::INIT)
                                   .field("WinLayer", &Game11_Fisherman::WinLayer)
                                   .runtimeField("STOP_GAME", &Game11_Fisherman::STOP_GAME)
                                   .runtimeField("TOUCHED_SCREEN", &Game11_Fisherman::TOUCHED_SCREEN)
                                   .field("progress", &Game11_Fisherman::progress)
                                   .runtimeField("COUNT", &Game11_Fisherman::COUNT)
                                   .field("speedDown", &Game11_Fisherman::speedDown)
                                   .field("speedUp", &Game11_Fisherman::speedUp)
                                   .field("canya", &Game11_Fisherman::canya)
                                   .needsColliders({"Hook"})
                                   .field("zona_crear_izquierda", &Game11_Fisherman::zona_crear_izquierda)
                                   .needsChildren({"Edge"})
                                   .field("zona_crear_derecha", &Game11_Fisherman::zona_crear_derecha)
                                   .needsChildren({"Edge", "Deep"})
                                   .field("zona_objetos", &Game11_Fisherman::zona_objetos)
                                   .field("prefabObject", &Game11_Fisherman::prefabObject)
                                   .needsChildren({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"})
                                   .field("soundFallo", &Game11_Fisherman::soundFallo)
                                   .field("soundGrito", &Game11_Fisherman::soundGrito)
                                   .field("soundAcierto", &Game11_Fisherman::soundAcierto)
                                   .field("soundWin", &Game11_Fisherman::soundWin)
                                   .runtimeField("audioSrc", &Game11_Fisherman::audioSrc)
                                   .runtimeField("anim", &Game11_Fisherman::anim)
                                   .method("createObject", &Game11_Fisherman::createObject)
                                   .method("llevarINIT", &Game11_Fisherman::llevarINIT)
                                   .routine("openWinLayer", &Game11_Fisherman::openWinLayer);
