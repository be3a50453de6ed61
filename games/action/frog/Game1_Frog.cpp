/*
 * Lays a chain of numbered lilies and lets the frog jump along it by single touches. The frog
 * swings to and fro with a circle as its first child; update() stores in JUMP_OK whether that
 * circle touches lily NEXT_POS, and the next touch becomes a jump or a loss accordingly.
 * _STOP_GAME shuts out touches while the frog jumps or the lilies slide, and is cleared when these
 * end. _YOU_LOSE marks the end of the game, won or lost. NEXT_POS moves on after a good landing,
 * so it names the lily to reach, counted from 0.
 */
#include "Game1_Frog.h"

#include <cmath>
#include <memory>
#include <string>

#include "GameHelper.h"
#include "Language.h"
#include "TouchScript.h"
#include "pollywick/animator.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/clock.h"
#include "pollywick/focus.h"
#include "pollywick/kit.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/random.h"
#include "pollywick/ui.h"

namespace {
constexpr float kLeftMargin = 100;
// Lily centres stay between -220 and 220, measured in the lily zone's own coordinates.
constexpr float kWindowY = 220;
constexpr float kMinStepX = 30;
// The part of the right limit's x by which MoveNenufars() shifts the lilies.
constexpr float kSlideShare = 0.85f;
constexpr float kJumpSeconds = 1;
constexpr float kSlideSeconds = 3;
// A scene could set radius or angles that no draw satisfies; rather than
// hang at start, the lily then goes straight ahead.
constexpr int kMaxDraws = 10000;
// The frog sits on the middle of its lily: the lily's number rises above it,
// smaller, so the child still sees what was just counted.
constexpr float kNumberRise = 128;
constexpr float kRaisedNumber = 0.85f;
constexpr float kRiseSeconds = 0.3f;
const pw::Color kGreen{0, 1, 0, 1};
const pw::Color kRed{1, 0, 0, 1};
}  // namespace

void Game1_Frog::onEnable() { TouchScript::subscribe(this); }

void Game1_Frog::onDisable() { TouchScript::unsubscribe(this); }

pw::SceneObject* Game1_Frog::circleObject() const { return granota ? granota->child(0) : nullptr; }

void Game1_Frog::start() {
  audioSrc = self();

  // These replace the values set in the scene; with another difficulty the scene's own stay. They
  // come first because the clips, the lilies and the swing below depend on them.
  if (GameHelper::DIFICULTAD == 1) {
    TOTAL_NENUFARS = 10;
    TIME_ROTATE = 3.5f;
  } else if (GameHelper::DIFICULTAD == 2) {
    TOTAL_NENUFARS = 20;
    TIME_ROTATE = 2.0f;
  }

  if (background) savedOffset = background->textureOffset;

  if (pw::SceneObject* c = circleObject()) {
    granotaCollider = c;
    granotaCircle = c;
  }

  // Clip i speaks the number i + 1, so a lily's index also finds its clip. A negative total is
  // taken as 0 before the cast to an unsigned size.
  arraySonidoNumeros.assign(static_cast<size_t>(std::max(0, TOTAL_NENUFARS)), nullptr);
  for (int i = 0; i < TOTAL_NENUFARS; ++i)
    arraySonidoNumeros[static_cast<size_t>(i)] = pw::loadClip(Language::spokenNumber(i + 1));

  addNenufar();
  // Half a swing in half the time: the frog goes 70 degrees to one side first, and from there the
  // full swings of 140 keep the same speed.
  RotateGranota(-70, true);
}

// Places each lily at distance _radio from the one before, the first from the zone's origin, and
// redraws the direction until the place fits.
void Game1_Frog::addNenufar() {
  float px = 0, py = 0;
  const float radius = static_cast<float>(_radio);
  for (int i = 0; i < TOTAL_NENUFARS; ++i) {
    // Straight ahead is the fallback, kept if no draw fits.
    float x = px + radius, y = py;
    for (int draw = 0; draw < kMaxDraws; ++draw) {
      int r = pw::rng().range(_MAX_ANGLE_SUP, _MAX_ANGLE_INF - _MAX_ANGLE_SUP);
      // 360 - r turns the drawn angle to the other side of the x axis: with radius 100, r = 30
      // becomes 330 degrees, a step of about 87 in x and -50 in y.
      float theta = static_cast<float>(360 - r) * 3.14159265358979f / 180.f;
      float cx = px + std::cos(theta) * radius, cy = py + std::sin(theta) * radius;
      // A step of more than 30 in x makes the chain advance to the right, so list order is also
      // left to right.
      if (cy > -kWindowY && cx > px + kMinStepX && cy < kWindowY) {
        x = cx;
        y = cy;
        break;
      }
      if (draw == kMaxDraws - 1) pw::log().warn("Game1_Frog: no lily place fits; going straight ahead");
    }
    pw::ObjectRef lily = pw::instantiate(prefabNenufar, zonaNenufar, {x, y, 0});
    if (!lily) return;
    lily->setLocalScale({1, 1, 1});
    lily->setLocalPosition({x, y, 0});
    if (pw::SceneObject* label = lily->child(0); label && label->text) label->text->text = std::to_string(i + 1);
    listaNenufar.push_back(lily);
    px = x;
    py = y;
  }
  // Drawn above the lilies.
  if (granota && granota->parent()) granota->setSiblingIndex(static_cast<int>(granota->parent()->childCount()) - 1);
}

void Game1_Frog::RotateGranota(float angle, bool firstTime) {
  if (!granota) return;
  float a = std::fmod(granota->rotation(), 360.f);
  // fmod keeps the sign, so -70 becomes 290. Starting from 0, the swings run 0 to -70, 290 to 430,
  // then 70 to -70: the same arc each time.
  if (a < 0) a += 360.f;
  // Kept for holdAim(), which has to resume a swing it interrupted.
  swingAt_ = a;
  swingTo_ = a + angle;
  swingAngle_ = angle;
  tweenValue(
      granota, "RotateCircle", a, a + angle, firstTime ? TIME_ROTATE * 0.5f : TIME_ROTATE, pw::Ease::Linear,
      [this](float v) {
        // The tween may still run after the game has ended; the frog then just stops turning.
        if (_YOU_LOSE) return;
        swingAt_ = v;
        granota->setRotation(v);
      },
      [this, angle] { RotateGranota(angle > 0 ? -140.f : 140.f, false); });
}

// Halts the swing, or lets it go on; a call that asks for the present state does nothing.
void Game1_Frog::holdAim(bool hold) {
  if (hold == aimHeld_ || !granota) return;
  if (hold) {
    // With no swing running there is nothing to resume later, so the hold is not recorded.
    if (!tweenRunning(granota, "RotateCircle")) return;
    stopTween(granota, "RotateCircle");
    aimHeld_ = true;
    return;
  }
  aimHeld_ = false;
  // On from where it stopped to where that swing was going, at its speed.
  const float angle = swingAngle_;
  // The time shrinks with the angle left: 35 of 140 degrees at a TIME_ROTATE of 2 take 0.5
  // seconds.
  const float left = std::fabs(swingTo_ - swingAt_);
  tweenValue(
      granota, "RotateCircle", swingAt_, swingTo_, TIME_ROTATE * left / 140.f, pw::Ease::Linear,
      [this](float v) {
        if (_YOU_LOSE) return;
        swingAt_ = v;
        granota->setRotation(v);
      },
      [this, angle] { RotateGranota(angle > 0 ? -140.f : 140.f, false); });
}

void Game1_Frog::update() {
  // A held swing is released during jumps and slides, and a new hold needs two fresh good frames
  // afterwards.
  if (_YOU_LOSE || _STOP_GAME) {
    holdAim(false);
    aimWasOk_ = false;
    return;
  }

  if (background) {
    // Subtracting the floor keeps the fraction, so the offset runs from 0 towards 1 and starts
    // over: 2.3 gives 0.3.
    float u = static_cast<float>(pw::gameTime().time) * scrollSpeed;
    background->textureOffset = {pw::clamp01(u - std::floor(u)), savedOffset.y};
  }

  if (!granota) return;
  float frogX = granota->position().x;
  if (limitEsquerra && frogX < limitEsquerra->position().x - kLeftMargin) {
    lose();
    return;
  }
  // Past the right limit the lilies slide left, and touches are ignored until MoveNenufars() has
  // finished.
  if (limitDreta && frogX > limitDreta->position().x) {
    _STOP_GAME = true;
    showCircle(false);
    MoveNenufars();
    return;
  }

  // Outside the list this is an empty reference, so a bad index is not dereferenced.
  pw::ObjectRef next = NEXT_POS >= 0 && NEXT_POS < static_cast<int>(listaNenufar.size())
                           ? listaNenufar[static_cast<size_t>(NEXT_POS)]
                           : pw::ObjectRef();
  JUMP_OK = pw::isTouching(circleObject(), next);
  if (granotaCircle) granotaCircle->color = JUMP_OK ? kGreen : kRed;
  // The state shows by shape too, for children who cannot tell green from red.
  if (pw::SceneObject* c = circleObject())
    if (pw::SceneObject* tick = c->findChild("Tick")) tick->setActive(JUMP_OK);
  // Two frames running: a contact read just after a landing may be the old one.
  holdAim(JUMP_OK && aimWasOk_ && pw::scanning());
  aimWasOk_ = JUMP_OK;
}

void Game1_Frog::OnTouchBegin(TouchEventData&) {
  if (_STOP_GAME) return;
  // Must come before showCircle(false): the jump reads the circle's position and the JUMP_OK of
  // the last frame. _STOP_GAME then blocks a second touch in mid-air.
  MoveGranota();
  showCircle(false);
  _STOP_GAME = true;
}

void Game1_Frog::OnTouchMove(TouchEventData&) {}
void Game1_Frog::OnTouchEnd(TouchEventData&) {}

// A good jump ends on the lily's centre, however slightly the circle touched it; a bad one ends
// where the circle was.
void Game1_Frog::MoveGranota() {
  if (!granota) return;
  pw::Vec3 from = granota->position();
  pw::SceneObject* circle = circleObject();
  pw::Vec3 target = circle ? circle->position() : from;
  // With NEXT_POS at 0 this passes -1, which raiseNumber() ignores.
  raiseNumber(NEXT_POS - 1, false);  // the lily the frog leaves
  if (JUMP_OK && NEXT_POS >= 0 && NEXT_POS < static_cast<int>(listaNenufar.size())) {
    target = listaNenufar[static_cast<size_t>(NEXT_POS)]->position();
    playState("jumpok");
    pw::play(audioSrc, soundJump);
  } else {
    // Called at take-off, so onLanding() knows the outcome. The 3 seconds before the lose layer
    // include the jump of 1 second.
    lose();
    playState("jumplose");
  }
  tweenVector(
      granota, "MoveCircle", from, target, kJumpSeconds, pw::Ease::InCubic,
      [this](pw::Vec3 v) { granota->setPosition(v); }, [this] { onLanding(); });
}

void Game1_Frog::onLanding() {
  // At this point the flag can only mean a failed jump, as win() is called further down.
  if (_YOU_LOSE) {
    pw::play(audioSrc, soundWater);
    return;
  }
  if (NEXT_POS >= 0 && NEXT_POS < static_cast<int>(arraySonidoNumeros.size()))
    pw::play(audioSrc, arraySonidoNumeros[static_cast<size_t>(NEXT_POS)]);
  raiseNumber(NEXT_POS, true);
  // With 10 lilies the last index is 9.
  if (NEXT_POS == TOTAL_NENUFARS - 1) {
    win();
  } else {
    _STOP_GAME = false;
    showCircle(true);
    NEXT_POS += 1;
  }
  playState("INIT");
}

void Game1_Frog::MoveNenufars() {
  if (!zonaNenufar || !limitDreta) return;
  pw::Vec3 p = zonaNenufar->position();
  // With the zone at x 0 and the right limit at 1000, the zone moves to -850.
  pw::Vec3 to{p.x - kSlideShare * limitDreta->position().x, p.y, 0};
  tweenVector(
      zonaNenufar, "MoveNenufars", p, to, kSlideSeconds, pw::Ease::InCubic,
      [this](pw::Vec3 v) { zonaNenufar->setPosition(v); },
      [this] {
        _STOP_GAME = false;
        showCircle(true);
      });
}

void Game1_Frog::lose() {
  _YOU_LOSE = true;
  _STOP_GAME = true;
  showCircle(false);
  startCoroutine("openLoseLayer", 3.0f);
}

// Sets _YOU_LOSE as well, because the flag also stops the swing and the checks in update().
void Game1_Frog::win() {
  _YOU_LOSE = true;
  _STOP_GAME = true;
  showCircle(false);
  startCoroutine("openWinLayer", 2.0f);
}

pw::Routine Game1_Frog::openLoseLayer(float time) { return pw::openAfter(time, LoseLayer); }

pw::Routine Game1_Frog::openWinLayer(float time) { return pw::openAfter(time, WinLayer); }

// The same steps as a good landing before the last lily.
void Game1_Frog::enableJump() {
  _STOP_GAME = false;
  showCircle(true);
  NEXT_POS += 1;
}

// The same steps as update() takes at the right limit.
void Game1_Frog::reajustar() {
  _STOP_GAME = true;
  showCircle(false);
  MoveNenufars();
}

// Raises or lowers a lily's number; an index outside the list is ignored.
void Game1_Frog::raiseNumber(int lily, bool up) {
  if (lily < 0 || lily >= static_cast<int>(listaNenufar.size()) || !listaNenufar[static_cast<size_t>(lily)]) return;
  pw::SceneObject* label = listaNenufar[static_cast<size_t>(lily)]->child(0);
  if (!label) return;
  pw::ObjectRef ref(label);
  // Starts from the label's present height, so a movement cut short goes on without a leap: a y of
  // 64 is 0.5 of the way.
  const float from = label->localPosition().y / kNumberRise, to = up ? 1.f : 0.f;
  tweenValue(label, "RaiseNumber", from, to, kRiseSeconds, pw::Ease::OutQuad, [ref](float t) {
    // The label may be gone before the tween ends, hence the reference instead of the bare
    // pointer.
    if (!ref) return;
    ref->setLocalPosition({0, t * kNumberRise, 0});
    // Size shrinks with height: 1 at rest, 0.925 halfway, 0.85 at the top.
    const float s = 1 + (kRaisedNumber - 1) * t;
    ref->setLocalScale({s, s, 1});
  });
}

void Game1_Frog::showCircle(bool show) {
  if (pw::SceneObject* c = circleObject()) c->setActive(show);
}

void Game1_Frog::playState(const char* state) {
  if (granota && granota->animator) granota->animator->play(state);
}

// openLoseLayer and openWinLayer are started by these names, so a rename must change both places.
static const bool registered = pw::ScriptClass<Game1_Frog>("Game1_Frog")
                                   .field("_STOP_GAME", &Game1_Frog::_STOP_GAME)
                                   .field("WinLayer", &Game1_Frog::WinLayer)
                                   .field("LoseLayer", &Game1_Frog::LoseLayer)
                                   .field("granota", &Game1_Frog::granota)
                                   .needsChildren({"Circle"})
                                   .runtimeField("granotaCircle", &Game1_Frog::granotaCircle)
                                   .field("prefabNenufar", &Game1_Frog::prefabNenufar)
                                   .needsChildren({"Number"})
                                   .field("zonaNenufar", &Game1_Frog::zonaNenufar)
                                   .runtimeField("listaNenufar", &Game1_Frog::listaNenufar)
                                   .field("_MAX_ANGLE_SUP", &Game1_Frog::_MAX_ANGLE_SUP)
                                   .field("_MAX_ANGLE_INF", &Game1_Frog::_MAX_ANGLE_INF)
                                   .field("_radio", &Game1_Frog::_radio)
                                   .runtimeField("_YOU_LOSE", &Game1_Frog::_YOU_LOSE)
                                   .runtimeField("JUMP_OK", &Game1_Frog::JUMP_OK)
                                   .runtimeField("NEXT_POS", &Game1_Frog::NEXT_POS)
                                   .field("marcadorSalt", &Game1_Frog::marcadorSalt)
                                   .field("limitDreta", &Game1_Frog::limitDreta)
                                   .field("limitEsquerra", &Game1_Frog::limitEsquerra)
                                   .field("TIME_ROTATE", &Game1_Frog::TIME_ROTATE)
                                   .field("TOTAL_NENUFARS", &Game1_Frog::TOTAL_NENUFARS)
                                   .runtimeField("arraySonidoNumeros", &Game1_Frog::arraySonidoNumeros)
                                   .field("soundWater", &Game1_Frog::soundWater)
                                   .field("soundJump", &Game1_Frog::soundJump)
                                   .runtimeField("audioSrc", &Game1_Frog::audioSrc)
                                   .field("background", &Game1_Frog::background)
                                   .field("scrollSpeed", &Game1_Frog::scrollSpeed)
                                   .field("scrollSpeedNenufar", &Game1_Frog::scrollSpeedNenufar)
                                   .runtimeField("savedOffset", &Game1_Frog::savedOffset)
                                   .method("addNenufar", &Game1_Frog::addNenufar)
                                   .method("lose", &Game1_Frog::lose)
                                   .method("win", &Game1_Frog::win)
                                   .method("enableJump", &Game1_Frog::enableJump)
                                   .method("reajustar", &Game1_Frog::reajustar)
                                   .routine("openLoseLayer", &Game1_Frog::openLoseLayer)
                                   .routine("openWinLayer", &Game1_Frog::openWinLayer);
