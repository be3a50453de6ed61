/*
 * Spawns balloons on a timer and settles each one as caught or escaped. createObject names a
 * balloon by its number and lists it in listaObjetos, which holds those still free to be touched.
 * OnTouchBegin searches that list and passes the number to tocadoObjeto, which sends the balloon
 * aside and then calls eliminarObjeto; an escape reaches eliminarObjeto from G6_contact_objects.
 * The number, not a pointer, is what travels between these steps.
 */
#include "Game6_Globos.h"

#include <string>
#include <vector>

#include "GameHelper.h"
#include "Instruction.h"
#include "TouchScript.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/body.h"
#include "pollywick/clock.h"
#include "pollywick/focus.h"
#include "pollywick/kit.h"
#include "pollywick/object.h"
#include "pollywick/random.h"
#include "pollywick/ui.h"

void Game6_Globos::onEnable() { TouchScript::subscribe(this); }

void Game6_Globos::onDisable() { TouchScript::unsubscribe(this); }

void Game6_Globos::start() {
  audioSrc = self();
  limit_esquerra = 0;
  limit_dreta = pw::screenSize().x;

  struct Level {
    float gravityUp;
    float interval;
  };
  static const Level easy{30, 1.f}, hard{40, 0.5f};
  // Difficulty 1 sends a balloon every second, 2 sends two a second under a stronger pull. With
  // any other value no balloon is ever scheduled and gravity stays as it was.
  const Level* level = GameHelper::DIFICULTAD == 1 ? &easy : GameHelper::DIFICULTAD == 2 ? &hard : nullptr;
  if (!level) return;
  // Gravity points up here, which is what makes the balloons rise.
  pw::setGravity({0, level->gravityUp});
  invokeRepeating("createObject", 0, level->interval);
}

void Game6_Globos::update() {
  // Outside scanning this is null, so any balloon held still is released.
  pw::SceneObject* waiting = pw::scanning() ? pw::focused().get() : nullptr;
  for (const pw::ObjectRef& b : listaObjetos) {
    pw::Rigidbody* body = b ? b->body.get() : nullptr;
    if (!body) continue;
    const bool wait = b.get() == waiting;
    // Already in the wanted state. The velocity is therefore zeroed once, when the focus arrives,
    // and a released balloon starts again from rest.
    if ((body->gravityScale == 0) == wait) continue;
    body->gravityScale = wait ? 0.f : 1.f;
    if (wait) body->setVelocity({0, 0});
  }
}

void Game6_Globos::createObject() {
  if (!zona_crear_objetos || !prefabObject) return;
  // Balloons rise across the whole width, whatever the window became since.
  limit_dreta = pw::screenSize().x;
  float x = pw::rng().range(limit_esquerra, limit_dreta);
  // The upper bound is excluded: 1 to 6, the names of the template's children.
  int variant = pw::rng().range(1, 7);
  float y = zona_crear_objetos->position().y;
  pw::Vec3 at{x, y, 0};

  pw::ObjectRef b = pw::instantiate(prefabObject, zona_crear_objetos, at);
  if (!b) return;
  b->setLocalRotation(0);
  float sx = pw::rng().range(0.5f, 1.5f);
  // Height stays within 0.1 of width, so a balloon is big or small but hardly stretched.
  float sy = pw::rng().range(sx - 0.1f, sx + 0.1f);
  b->setLocalScale({sx, sy, 1});
  b->setPosition(at);
  if (pw::SceneObject* look = b->findChild(std::to_string(variant))) look->setActive(true);
  // COUNT only grows, so no two balloons share a name; the first is "0".
  b->setName(std::to_string(COUNT));
  if (b->body) b->body->mass = pw::rng().range(5.f, 15.f);
  listaObjetos.push_back(b);
  COUNT += 1;
  // Once a visit, a hand shows how: it taps a balloon rising mid-screen.
  if (DemoHand* hand = demoHand ? demoHand->script<DemoHand>() : nullptr;
      hand && !demoShown_ && x > 0.2f * limit_dreta && x < 0.8f * limit_dreta) {
    // Set only once a balloon fits: on a screen 1000 wide, one at x = 150 is passed over and a
    // later one at 500 gets the hand.
    demoShown_ = true;
    hand->tapOn(b);
  }
}

void Game6_Globos::OnTouchBegin(TouchEventData& eventData) {
  if (STOP_GAME) return;
  // Taken by copy, because tocadoObjeto erases the entry from this list. The return below is
  // needed for the same reason, and it limits a touch to one balloon.
  for (pw::ObjectRef b : listaObjetos) {
    if (!pw::hitTest(b, eventData.position)) continue;
    pw::play(audioSrc, soundAcierto);
    tocadoObjeto(pw::nameNumber(b->name()));
    return;
  }
}

void Game6_Globos::OnTouchMove(TouchEventData&) {}
void Game6_Globos::OnTouchEnd(TouchEventData&) {}

// Finds a balloon by its number, or null once it is gone. Callers rely on this to make a second
// removal of the same balloon harmless.
pw::SceneObject* Game6_Globos::balloon(int name) const {
  if (!zona_crear_objetos) return nullptr;
  pw::SceneObject* b = zona_crear_objetos->findChild(std::to_string(name));
  // A balloon already on its way out (destroyed at the end of the frame) is gone.
  return b && !b->destroyed() ? b : nullptr;
}

void Game6_Globos::tocadoObjeto(int name) {
  pw::SceneObject* b = balloon(name);
  if (!b) return;
  pw::Vec3 from = b->position();
  // Beside the balloons, not among them: that list is the balloons' own.
  if (prefabCatch && zona_crear_objetos)
    if (pw::ObjectRef sparkle = pw::instantiate(prefabCatch, zona_crear_objetos->parent(), from))
      sparkle->setLocalScale({1, 1, 1});
  // The nearer side, 100 beyond the edge: on a width of 1000, x = 600 goes to 1100 and x = 400 to
  // -100.
  float targetX = from.x > limit_dreta * 0.5f ? limit_dreta + 100 : -100;
  tweenVector(
      b, "MoveNenufars", from, {targetX, from.y, 0}, 0.1f, pw::Ease::InCubic,
      [this, name](pw::Vec3 v) {
        // Looked up afresh at each step, since the balloon may be destroyed while the tween runs.
        if (pw::SceneObject* o = balloon(name)) o->setPosition(v);
      },
      [this, name] {
        if (balloon(name)) eliminarObjeto(name, true);
      });
  // Off the list at once, so it cannot be touched and counted again while it flies.
  std::erase(listaObjetos, b);

  pw::addProgress(progress, kCatchGain);
  if (pw::progressFull(progress)) {
    // Ends touches and escape costs; balloons already in the air go on rising.
    STOP_GAME = true;
    cancelInvoke("createObject");
    startCoroutine("openWinLayer", 2);
  }
}

void Game6_Globos::eliminarObjeto(int pos, bool touched) {
  pw::SceneObject* b = balloon(pos);
  if (!b) return;
  // A touched balloon left the list in tocadoObjeto; an escaped one is still on it.
  if (!touched) {
    std::erase(listaObjetos, b);
    pw::play(audioSrc, soundExplosion);
    if (!STOP_GAME && !pw::scanning()) pw::addProgress(progress, -kEscapeCost);
  }
  pw::destroy(b);
}

pw::Routine Game6_Globos::openWinLayer(float time) { return pw::openAfter(time, WinLayer); }

static const bool registered = pw::ScriptClass<Game6_Globos>("Game6_Globos")
                                   .field("WinLayer", &Game6_Globos::WinLayer)
                                   .runtimeField("STOP_GAME", &Game6_Globos::STOP_GAME)
                                   .runtimeField("limit_esquerra", &Game6_Globos::limit_esquerra)
                                   .runtimeField("limit_dreta", &Game6_Globos::limit_dreta)
                                   .field("progress", &Game6_Globos::progress)
                                   .runtimeField("COUNT", &Game6_Globos::COUNT)
                                   .field("zona_crear_objetos", &Game6_Globos::zona_crear_objetos)
                                   .field("prefabObject", &Game6_Globos::prefabObject)
                                   .needsChildren({"1", "2", "3", "4", "5", "6"})
                                   .runtimeField("listaObjetos", &Game6_Globos::listaObjetos)
                                   .field("soundExplosion", &Game6_Globos::soundExplosion)
                                   .field("soundAcierto", &Game6_Globos::soundAcierto)
                                   .runtimeField("audioSrc", &Game6_Globos::audioSrc)
                                   .field("demoHand", &Game6_Globos::demoHand)
                                   .field("prefabCatch", &Game6_Globos::prefabCatch)
                                   .method("createObject", &Game6_Globos::createObject)
                                   .method("tocadoObjeto", &Game6_Globos::tocadoObjeto)
                                   .routine("openWinLayer", &Game6_Globos::openWinLayer);
