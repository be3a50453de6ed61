/*
 * Runs the round from repeating timers, trigger contacts and a steering step per frame.
 * createObject() names each drop after its type; the basket's contact script reads that name back
 * and calls tocadoObjeto(), which moves the bar. STOP_GAME serves both a snake's stun and the win:
 * it halts steering, not the objects in the air. Timers and coroutines are started by name, so
 * those names must match the registration at the end.
 */
#include "Game5_Eggs.h"

#include <string>

#include "GameHelper.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/focus.h"
#include "pollywick/input.h"
#include "pollywick/kit.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/random.h"
#include "pollywick/ui.h"

void Game5_Eggs::start() {
  gameObject().audioPlayer();
  audioSrc = self();
  limit_esquerra = 0;
  limit_dreta = pw::screenSize().x;
  // A desktop without an accelerometer steers by a held finger or mouse on
  // one half of the screen; the arrows step 50 per press and nothing more.
  pw::setTiltSources({.heldArrows = false, .pointerHalves = true});
  // The arrows steer here; Tab moves the focus, to the steering pads among others.
  pw::setArrowsSteer(true);

  // Difficulty sets both fall and rhythm: at 2 the gravity is doubled and drops come every 1.5
  // seconds instead of 2.
  if (GameHelper::DIFICULTAD == 1) {
    pw::setGravity({0, -10});
    invokeRepeating("createObject", 0, 2.f);
  } else if (GameHelper::DIFICULTAD == 2) {
    pw::setGravity({0, -20});
    invokeRepeating("createObject", 0, 1.5f);
  }
  invoke("llevarINIT", 4);
}

void Game5_Eggs::update() {
  // The whole width stays in reach when the window is resized or turned.
  limit_dreta = pw::screenSize().x;
  pw::SceneObject* k = kid.object();
  if (STOP_GAME || !k) return;
  // Per frame, as the steering factor is: the same tilt moves further at a
  // higher frame rate.
  const pw::InputReader& in = pw::input();
  pw::Vec3 p = k->position();
  p.x += in.acceleration().x * speed;
  // An arrow press is added to the tilt of the same frame, and the sum is held to the limits
  // below.
  if (in.getKeyDown(pw::Key::Left))
    p.x -= kKeyStep;
  else if (in.getKeyDown(pw::Key::Right))
    p.x += kKeyStep;
  k->setPosition(p);
  if (p.x < limit_esquerra)
    k->setPosition({limit_esquerra, p.y, 0});
  else if (p.x > limit_dreta)
    k->setPosition({limit_dreta, p.y, 0});
}

void Game5_Eggs::createObject() {
  if (!zona_superior || !prefabObject) return;
  float x = pw::rng().range(limit_esquerra, limit_dreta);
  int tipo = pw::rng().range(1, 4);
  // Logs the type as drawn, before the rule below may replace it.
  pw::log().debug("TIPO: " + std::to_string(tipo));
  // Every fifth drop, from the first, is an egg.
  if (COUNT % 5 == 0) tipo = 1;
  // Raised after the test, so drops 1, 6 and 11 see counts 0, 5 and 10.
  COUNT += 1;

  pw::Vec3 at{x, zona_superior->position().y, 0};
  pw::ObjectRef o = pw::instantiate(prefabObject, zona_superior, at);
  if (!o) return;
  o->setLocalRotation(0);
  o->setLocalScale({1, 1, 1});
  o->setPosition(at);
  const std::string name = std::to_string(tipo);
  // The child named like the type is the look to show. The same name on the object itself is what
  // the basket reads at contact.
  if (pw::SceneObject* look = o->findChild(name)) look->setActive(true);
  o->setName(name);
}

void Game5_Eggs::tocadoObjeto(int tipo) {
  switch (tipo) {
    case 3:
      pw::play(audioSrc, soundSerp);
      // During a stun a snake still hisses but costs nothing and cannot prolong the stun. Stones
      // and eggs have no such check and count as usual.
      if (STOP_GAME) return;
      pw::addProgress(progress, -kHitCost);
      // Cost and refund are two steps: on difficulty 1 a bar at 0.5 drops to 0.4 and returns to
      // 0.45.
      if (GameHelper::DIFICULTAD == 1) pw::addProgress(progress, kSnakeEasyRefund);
      if (kid) kid->color = {1, 0, 0, 1};
      STOP_GAME = true;
      invoke("activarMovimiento", kStun);
      break;
    case 2:
      pw::play(audioSrc, soundPedra);
      pw::addProgress(progress, -kHitCost);
      // The net loss on difficulty 1 is 0.1 - 0.08 = 0.02.
      if (GameHelper::DIFICULTAD == 1) pw::addProgress(progress, kStoneEasyRefund);
      break;
    case 1:
      pw::play(audioSrc, soundOu);
      pw::addProgress(progress, kEggGain);
      break;
    default: return;
  }
  // Unknown types have returned by now. From an empty bar seven eggs in a row get here, since 7 x
  // 0.15 = 1.05.
  if (pw::progressFull(progress)) {
    STOP_GAME = true;
    cancelInvoke("createObject");
    startCoroutine("openWinLayer", 2);
  }
}

// Ends the stun: called by the timer that the snake case sets.
void Game5_Eggs::activarMovimiento() {
  if (kid) kid->color = {1, 1, 1, 1};
  STOP_GAME = false;
}

void Game5_Eggs::llevarINIT() {
  if (INIT) INIT->setActive(false);
}

pw::Routine Game5_Eggs::openWinLayer(float time) { return pw::openAfter(time, WinLayer); }

static const bool registered = pw::ScriptClass<Game5_Eggs>("Game5_Eggs")
                                   .field("INIT", &Game5_Eggs::INIT)
                                   .field("WinLayer", &Game5_Eggs::WinLayer)
                                   .runtimeField("STOP_GAME", &Game5_Eggs::STOP_GAME)
                                   .field("speed", &Game5_Eggs::speed)
                                   .runtimeField("limit_esquerra", &Game5_Eggs::limit_esquerra)
                                   .runtimeField("limit_dreta", &Game5_Eggs::limit_dreta)
                                   .field("progress", &Game5_Eggs::progress)
                                   .runtimeField("COUNT", &Game5_Eggs::COUNT)
                                   .field("kid", &Game5_Eggs::kid)
                                   .field("zona_superior", &Game5_Eggs::zona_superior)
                                   .field("prefabObject", &Game5_Eggs::prefabObject)
                                   .needsChildren({"1", "2", "3"})
                                   .field("soundPedra", &Game5_Eggs::soundPedra)
                                   .field("soundSerp", &Game5_Eggs::soundSerp)
                                   .field("soundOu", &Game5_Eggs::soundOu)
                                   .runtimeField("audioSrc", &Game5_Eggs::audioSrc)
                                   .method("createObject", &Game5_Eggs::createObject)
                                   .method("tocadoObjeto", &Game5_Eggs::tocadoObjeto)
                                   .method("activarMovimiento", &Game5_Eggs::activarMovimiento)
                                   .method("llevarINIT", &Game5_Eggs::llevarINIT)
                                   .routine("openWinLayer", &Game5_Eggs::openWinLayer);
