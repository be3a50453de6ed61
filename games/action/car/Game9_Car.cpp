/*
 * Runs a driving game in which the progress bar is a reserve that drains all the time. update()
 * steers the car, fixedUpdate() scrolls the road and drains the reserve, and the repeating
 * createObject sends traffic down and counts it. Contacts arrive through tocadoObjeto. STOP_GAME
 * pauses steering and new traffic during a spin, while FINISH_GAME is final. An empty reserve or
 * the arrival of META leads to stopGame, which opens one of the two closing layers.
 */
#include "Game9_Car.h"

#include <string>

#include "GameHelper.h"
#include "pollywick/animator.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/focus.h"
#include "pollywick/input.h"
#include "pollywick/kit.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/random.h"
#include "pollywick/ui.h"

namespace {
constexpr int kLanes = 6;
// The number of objects after which they start coming faster.
constexpr int kSpeedUpAt = 30;
}  // namespace

void Game9_Car::start() {
  // The script's own object is the one the sounds are played on.
  audioSrc = self();
  if (car) anim = car.get();

  // Without an accelerometer a child can also hold a finger on the side to go to.
  pw::setTiltSources({.heldArrows = true, .pointerHalves = true});
  // The arrows steer here; Tab moves the focus, to the steering pads among others.
  pw::setArrowsSteer(true);

  const pw::Vec2 screen = pw::screenSize();
  followScreen();

  if (GameHelper::DIFICULTAD == 1)
    COUNT_TO_WIN = 30;
  else if (GameHelper::DIFICULTAD == 2)
    COUNT_TO_WIN = 50;

  // The first object comes after 3 seconds and the others every 1.25; INIT is hidden at 4 seconds.
  invokeRepeating("createObject", 3, 1.25f);
  invoke("llevarINIT", 4);

  pw::play(audioSrc, soundStart);
  const int height = static_cast<int>(screen.y);
  pw::log().debug("Screen height: " + std::to_string(height));
  // Whole-number division: a height of 1080 gives 4 units a step, and 1000 gives 3. It is worked
  // out once, so a later resize leaves the scrolling speed as it was.
  velocity = static_cast<float>(height / 270);
}

// The road is as wide as the screen: its edges move when the window is
// resized or turned, and so do the limits.
void Game9_Car::followScreen() {
  const float w = pw::screenSize().x;
  limit_esquerra = w * 0.1f;
  limit_dreta = w * 0.9f;
}

void Game9_Car::update() {
  // Done before the early return, so the limits follow the window even while the car is stopped.
  followScreen();
  if (STOP_GAME || FINISH_GAME || !car) return;
  const pw::InputReader& in = pw::input();
  const float tilt = in.acceleration().x;

  pw::Vec3 p = car->position();
  // Tilt moves the car in proportion on each frame, and an arrow press adds a fixed step on top.
  p.x += tilt * speed;
  if (in.getKeyDown(pw::Key::Left))
    p.x -= kKeyStep;
  else if (in.getKeyDown(pw::Key::Right))
    p.x += kKeyStep;
  car->setPosition(p);

  // Read back after the move and held between the limits: on a screen 1000 wide the car stays from
  // 100 to 900.
  p = car->position();
  if (p.x < limit_esquerra)
    car->setPosition({limit_esquerra, p.y, 0});
  else if (p.x > limit_dreta)
    car->setPosition({limit_dreta, p.y, 0});

  // Tilts within 0.1 of level count as straight ahead, so a slight wobble does not flip the
  // animation.
  steerState(tilt < -0.1f ? "Left" : tilt > 0.1f ? "Right" : "INIT");
}

// Looks at FINISH_GAME only, so during a spin the road still scrolls and the reserve still drains.
void Game9_Car::fixedUpdate() {
  if (FINISH_GAME) return;
  if (fill() <= 0) {
    stopGame(false);
  } else if (background1 && background2) {
    const float height = pw::screenSize().y;
    const float below = -static_cast<float>(static_cast<int>(height) / 2);
    for (pw::ObjectRef bg : {background1, background2}) {
      pw::Vec3 p = bg->position();
      bg->setPosition({p.x, p.y - velocity, p.z});
    }
    // A background that has sunk below half a screen goes one screen above the other. With height
    // 1080 and velocity 4, pieces at -540 and 540 move to -544 and 536, and the first jumps to
    // 1616. Placing it by the other piece, not at a fixed height, keeps the overshoot from opening
    // a gap.
    if (background1->position().y < below) {
      pw::Vec3 other = background2->position();
      background1->setPosition({other.x, other.y + height, other.z});
    }
    // Uses the position the first piece may just have been given, so the order of the two checks
    // matters.
    if (background2->position().y < below) {
      pw::Vec3 other = background1->position();
      background2->setPosition({other.x, other.y + height, other.z});
    }
  }
  pw::addProgress(progress, -kDrainPerStep);
}

// Sends one object down the road: picks a type and a lane, places it, and gives it a tween that
// ends by destroying it. Reaching certain counts also quickens the traffic or brings on the
// finish.
void Game9_Car::createObject() {
  if (STOP_GAME || FINISH_GAME) return;
  if (!prefabObject || !zona_crear_superior || !zona_crear_superior_lentos) return;

  // The upper bound is excluded, so with seven children this draws 1 to 5. The last two are left
  // out of the draw.
  int type = pw::rng().range(1, pw::templateChildCount(prefabObject) - 1);

  // Two of every three objects come down the left lanes, the third down the
  // right ones; a group never repeats the lane it used last.
  int lane = 0;
  // COUNT is still the number sent before this one, so the first object, at 0, takes the right
  // side and the next two the left.
  if (COUNT % 3 != 0) {
    // Draws again until the lane differs from the last one on this side; with three lanes there
    // are always others to find.
    do lane = pw::rng().range(0, 3);
    while (lane == posSalidaAnteriorLeft);
    posSalidaAnteriorLeft = lane;
  } else {
    do lane = pw::rng().range(3, kLanes);
    while (lane == posSalidaAnteriorRight);
    posSalidaAnteriorRight = lane;
  }

  COUNT += 1;
  // Every fifth object is a spin and every seventh a bonus, replacing the type drawn above. The
  // fifth is tested first, so number 35 is a spin.
  if (COUNT % 5 == 0)
    type = kSpin;
  else if (COUNT % 7 == 0)
    type = kBonus;

  const float height = pw::screenSize().y;
  // Markers are taken by position among the children, so the six lanes must stay at indices 0 to 5
  // in order. Without a marker the zone's own x serves.
  const pw::SceneObject* marker = zona_crear_superior->child(static_cast<size_t>(lane));
  const float x = marker ? marker->position().x : zona_crear_superior->position().x;
  const float y = zona_crear_superior->position().y;
  // The path is 1.4 screens long, which carries the object on past the bottom when the zone lies
  // just above the top.
  const pw::Vec3 from{x, y, 0}, to{x, y - 1.4f * height, 0};

  const bool special = type == kBonus || type == kSpin;
  pw::ObjectRef obj = pw::instantiate(prefabObject, special ? zona_crear_superior_lentos : zona_crear_superior, from);
  if (!obj) return;
  obj->setLocalRotation(0);
  obj->setLocalScale({1, 1, 1});
  obj->setPosition(from);
  const std::string name = std::to_string(type);
  if (pw::SceneObject* look = obj->findChild(name))
    look->setActive(true);
  else
    pw::log().warnOnce("car:type" + name, "Game9_Car: template \"prefabObject\" has no child \"" + name + "\"");
  // G9_contact_objects reads the type back from this name, so it must stay a plain number.
  obj->setName(name);

  float duration = pw::rng().range(4.f, 6.f);
  // Right-hand lanes are much slower, 14 to 15 seconds against 4 to 6, and their objects are
  // turned upside down.
  if (lane >= 3) {
    duration = pw::rng().range(14.f, 15.f);
    obj->setLocalScale({1, -1, 1});
  }
  // Comes after the lane's settings to override them: spins and bonuses stay upright and take 7.9
  // seconds in any lane.
  if (special) {
    obj->setLocalScale({1, 1, 1});
    duration = 7.9f;
  }
  // COUNT in the tween's name makes it different for each object.
  tweenVector(
      obj, "MoveObject" + std::to_string(COUNT), from, to, duration, pw::Ease::Linear,
      [obj](pw::Vec3 v) {
        if (obj) obj->setPosition(v);
      },
      [obj] { pw::destroy(obj); });

  if (COUNT == kSpeedUpAt) {
    // Clears every delayed call of this script in order to replace the 1.25-second repeat with one
    // of a second. llevarINIT, due at 4 seconds, has run long before the 30th object.
    cancelInvoke();
    invokeRepeating("createObject", 0, 1);
  }
  // Equality starts the finish line once, as COUNT moves on with the next object. Traffic keeps
  // coming while META slides down one screen height, and the game is won when it arrives.
  if (COUNT == COUNT_TO_WIN && META) {
    const pw::Vec3 start = META->position();
    tweenVector(
        META, "MoveObject0", start, {start.x, start.y - height, start.z}, kFinishSeconds, pw::Ease::Linear,
        [this](pw::Vec3 v) { META->setPosition(v); },
        [this] {
          // The reserve may run out while the line is still on its way; that loss stands.
          if (!FINISH_GAME) stopGame(true);
        });
  }
  if (txtMetres) txtMetres->text = std::to_string(COUNT * 10) + "m";
}

void Game9_Car::tocadoObjeto(int tipo) {
  // An empty reserve has lost: nothing can undo it.
  if (fill() <= 0) return;
  if (tipo == kSpin) {
    // Holds steering and new traffic for two seconds, until activarMovimiento lifts it.
    STOP_GAME = true;
    pw::play(audioSrc, soundGiro);
    invoke("activarMovimiento", 2);
    if (anim) anim->play("Colision");
  } else if (tipo == kBonus) {
    pw::play(audioSrc, soundClaxon);
    pw::addProgress(progress, kBonusGain);
  } else {
    pw::play(audioSrc, soundGolpe);
    pw::addProgress(progress, -kCrashCost);
  }
}

void Game9_Car::activarMovimiento() {
  STOP_GAME = false;
  if (anim) anim->play("INIT");
}

// Ends the game either way. Both flags are set first, and cancelInvoke also drops a pending
// activarMovimiento, which would otherwise clear STOP_GAME again.
void Game9_Car::stopGame(bool win) {
  STOP_GAME = true;
  FINISH_GAME = true;
  cancelInvoke();
  // After a loss the finish line must not go on sliding in.
  if (META) stopTween(META, "MoveObject0");
  // All traffic vanishes; each object's own tween still ends it.
  for (pw::ObjectRef zone : {zona_crear_superior, zona_crear_superior_lentos}) {
    if (!zone) continue;
    for (size_t i = 0; i < zone->childCount(); ++i) zone->child(i)->setActive(false);
  }
  if (win) {
    pw::play(audioSrc, soundWin);
    if (anim) anim->play("Lose");
    // Started after cancelInvoke, and as a routine, not a delayed call.
    startCoroutine("openWinLayer", 3.0f);
  } else {
    pw::play(audioSrc, soundGolpe);
    startCoroutine("openLoseLayer", 3.0f);
  }
}

void Game9_Car::llevarINIT() {
  if (INIT) INIT->setActive(false);
}

pw::Routine Game9_Car::openWinLayer(float time) { return pw::openAfter(time, WinLayer); }

pw::Routine Game9_Car::openLoseLayer(float time) { return pw::openAfter(time, LoseLayer); }

void Game9_Car::steerState(const char* state) {
  // Plays only on a change, since update() asks on every frame and would keep restarting the
  // animation.
  if (anim && anim->current() != state) anim->play(state);
}

// A missing bar reads as empty, which fixedUpdate treats as a loss.
float Game9_Car::fill() const { return progress ? progress->fillAmount : 0.f; }

// The strings must match those given to invoke, invokeRepeating, cancelInvoke and startCoroutine
// above; the compiler does not check them. Each needsChildren follows the field it applies to.
static const bool registered = pw::ScriptClass<Game9_Car>("Game9_Car")
                                   .field("INIT", &Game9_Car::INIT)
                                   .field("WinLayer", &Game9_Car::WinLayer)
                                   .field("LoseLayer", &Game9_Car::LoseLayer)
                                   .field("META", &Game9_Car::META)
                                   .runtimeField("STOP_GAME", &Game9_Car::STOP_GAME)
                                   .runtimeField("FINISH_GAME", &Game9_Car::FINISH_GAME)
                                   .field("speed", &Game9_Car::speed)
                                   .runtimeField("limit_esquerra", &Game9_Car::limit_esquerra)
                                   .runtimeField("limit_dreta", &Game9_Car::limit_dreta)
                                   .field("progress", &Game9_Car::progress)
                                   .runtimeField("COUNT", &Game9_Car::COUNT)
                                   .runtimeField("COUNT_TO_WIN", &Game9_Car::COUNT_TO_WIN)
                                   .runtimeField("posSalidaAnteriorLeft", &Game9_Car::posSalidaAnteriorLeft)
                                   .runtimeField("posSalidaAnteriorRight", &Game9_Car::posSalidaAnteriorRight)
                                   .field("background1", &Game9_Car::background1)
                                   .field("background2", &Game9_Car::background2)
                                   .runtimeField("velocity", &Game9_Car::velocity)
                                   .field("car", &Game9_Car::car)
                                   .field("zona_crear_superior", &Game9_Car::zona_crear_superior)
                                   .needsChildren({"Carril0", "Carril1", "Carril2", "Carril3", "Carril4", "Carril5"})
                                   .field("zona_crear_superior_lentos", &Game9_Car::zona_crear_superior_lentos)
                                   .field("prefabObject", &Game9_Car::prefabObject)
                                   .needsChildren({"1", "2", "3", "4", "5", "6", "7"})
                                   .field("txtMetres", &Game9_Car::txtMetres)
                                   .field("soundStart", &Game9_Car::soundStart)
                                   .field("soundGolpe", &Game9_Car::soundGolpe)
                                   .field("soundGiro", &Game9_Car::soundGiro)
                                   .field("soundClaxon", &Game9_Car::soundClaxon)
                                   .field("soundWin", &Game9_Car::soundWin)
                                   .runtimeField("audioSrc", &Game9_Car::audioSrc)
                                   .method("createObject", &Game9_Car::createObject)
                                   .method("tocadoObjeto", &Game9_Car::tocadoObjeto)
                                   .method("activarMovimiento", &Game9_Car::activarMovimiento)
                                   .method("stopGame", &Game9_Car::stopGame)
                                   .method("llevarINIT", &Game9_Car::llevarINIT)
                                   .routine("openWinLayer", &Game9_Car::openWinLayer)
                                   .routine("openLoseLayer", &Game9_Car::openLoseLayer);
