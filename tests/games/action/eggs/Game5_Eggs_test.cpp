// Egg catching: what each kind does to the bar, the stun, steering by tilt,
// keys and a held finger at several frame rates, drops by difficulty with
// every fifth an egg, real catches and misses through the physics, a bounded
// number of objects over a long game, and a whole game to the win layer. A
// template that lacks a look is a row of the scene loader's table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/platform/engine_side.h"
#include "games/action/eggs/Game5_Eggs.h"
#include "pollywick/api.h"
#include "pollywick/focus.h"
#include "pollywick/input.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"
#include "shell/GameHelper.h"
#include "tests/harness.h"

namespace {

const std::string kScene = "Game5_Eggs";
const std::string kDrops = "Canvas/Objetos";
constexpr double kFrame = 1.0 / 64.0;

struct Play {
  Harness h;
  Game5_Eggs* game = nullptr;
  pw::Vec2 gravityBefore;
  explicit Play(int dificultad, HarnessOptions o = {}) : h("", o) {
    GameHelper::DIFICULTAD = dificultad;
    gravityBefore = pw::physics().gravity();
    EXPECT_TRUE(h.load(kScene));
    h.frame();  // start-up
    game = h.object("Game")->script<Game5_Eggs>();
  }
  // No more drops, and none in the air: the test places its own.
  void quiet() {
    game->cancelInvoke("createObject");
    pw::SceneObject* z = h.object(kDrops);
    for (size_t i = 0; i < z->childCount(); ++i) pw::destroy(z->child(i));
    h.frame();
  }
  pw::SceneObject* kid() { return h.object("Canvas/Kid"); }
  float kidX() { return kid()->position().x; }
  void putKid(float x) { kid()->setPosition({x, kid()->position().y, 0}); }
  float fill() const { return game->progress->fillAmount; }
  bool won() { return h.object("Canvas/WinLayer")->activeInHierarchy(); }
  size_t inTheAir() { return h.object(kDrops)->childCount(); }
  int sounds(const std::string& clip) {
    int n = 0;
    const nlohmann::json played = h.dump()["sounds"];  // kept: the loop must not outlive it
    for (auto& s : played) n += s["clip"] == clip;
    return n;
  }
  // A drop of one kind at a given place.
  pw::SceneObject* dropAt(int tipo, pw::Vec2 p) {
    pw::SceneObject* z = h.object(kDrops);
    game->createObject();
    pw::SceneObject* o = z->child(z->childCount() - 1);
    o->findChild(o->name())->setActive(false);
    o->findChild(std::to_string(tipo))->setActive(true);
    o->setName(std::to_string(tipo));
    o->setPosition({p.x, p.y, 0});
    return o;
  }
};

bool isRed(const pw::Color& c) { return c.r == 1 && c.g == 0 && c.b == 0 && c.a == 1; }
bool isWhite(const pw::Color& c) { return c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1; }

TEST(Eggs, EachKindMovesTheBarWithinZeroAndOne) {
  // E egg, S stone, N snake, w: two seconds pass (a stun ends).
  struct Case {
    int dificultad;
    std::string events;
    float fill;
    bool wins;
  } cases[] = {
      {1, "EEEEEE", 0.9f, false},  // six are not enough...
      {1, "EEEEEEE", 1.f, true},   // ...the seventh fills it
      {1, "S", 0.08f, false},      // each change is held: 0 - 0.1 -> 0, then + 0.08
      {1, "N", 0.05f, false},       {2, "S", 0.f, false},
      {2, "N", 0.f, false},         {1, "EES", 0.28f, false},   // a stone costs 0.02 on easy
      {1, "EEwN", 0.25f, false},                                // a snake 0.05
      {2, "EES", 0.2f, false},                                  // both 0.1 on hard
      {2, "EEN", 0.2f, false},      {1, "EENN", 0.25f, false},  // a snake while stunned changes nothing
      {1, "EENwN", 0.2f, false},                                // after the stun it costs again
      {1, "EEEEEESE", 1.f, true},                               // 0.9 - 0.02 + 0.15 is past 1: held at 1
      {1, "EEEEEEES", 0.98f, true},                             // caught after the win still counts
      {1, "EEEEEEEN", 1.f, true},                               // ...but a snake finds STOP_GAME set and is ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dificultad) + " " + c.events);
    Play p(c.dificultad);
    p.quiet();
    int snakes = 0;
    for (char e : c.events) {
      if (e == 'w') {
        p.h.advance(2.0 + kFrame);
        continue;
      }
      p.game->tocadoObjeto(e == 'E' ? 1 : e == 'S' ? 2 : 3);
      snakes += e == 'N';
      p.h.frame();
    }
    EXPECT_NEAR(p.fill(), c.fill, 1e-5f);
    EXPECT_EQ(p.game->isInvoking("createObject"), false);
    EXPECT_EQ(p.sounds("sounds/snake"), snakes) << "every snake is heard";
    p.h.advance(2.1);
    EXPECT_EQ(p.won(), c.wins);
  }
}

TEST(Eggs, AStunnedCharacterIgnoresTiltAndKeysForTwoSecondsAtAnyFrameRate) {
  for (double fps : {30.0, 64.0, 120.0}) {
    SCOPED_TRACE(fps);
    Play p(0);
    p.putKid(960);
    pw::inputDevice().setTiltOverride(0.5f);
    p.game->tocadoObjeto(3);
    EXPECT_TRUE(p.game->STOP_GAME);
    EXPECT_TRUE(isRed(p.kid()->image->color));
    for (int i = 0; i < 6; ++i) {
      pw::inputDevice().keyDown(i % 2 ? pw::Key::Left : pw::Key::Right);
      p.h.advanceAt(0.3, fps);
    }
    EXPECT_EQ(p.kidX(), 960) << "still at 1.8 s";
    EXPECT_TRUE(isRed(p.kid()->image->color));
    p.h.advanceAt(0.25, fps);
    EXPECT_FALSE(p.game->STOP_GAME) << "free after two seconds";
    EXPECT_TRUE(isWhite(p.kid()->image->color));
    float at = p.kidX();
    p.h.advanceAt(0.5, fps);
    EXPECT_NEAR(p.kidX() - at, 0.5 * 20 * std::lround(0.5 * fps), 1e-2) << "tilt moves it again";
    at = p.kidX();
    pw::inputDevice().keyDown(pw::Key::Left);
    p.h.advanceAt(1 / fps, fps);
    EXPECT_NEAR(p.kidX() - at, 10 - 50, 1e-2) << "and so do the keys";
  }
}

TEST(Eggs, AStunRunsOutEvenAfterTheWin) {
  Play p(1);
  p.quiet();
  p.game->tocadoObjeto(3);
  for (int i = 0; i < 7; ++i) p.game->tocadoObjeto(1);
  EXPECT_TRUE(p.game->STOP_GAME);
  p.h.advance(2.0 + kFrame);
  EXPECT_FALSE(p.game->STOP_GAME);
  EXPECT_TRUE(isWhite(p.kid()->image->color));
  EXPECT_TRUE(p.won());
  EXPECT_FALSE(p.game->isInvoking("createObject"));
}

// Tilt moves the character per frame, so the same tilt goes further at a
// higher frame rate; a key press is 50 at any rate; held keys do nothing.
TEST(Eggs, SteeringByTiltAndKeysAtSeveralFrameRates) {
  struct Case {
    double fps;
    float tilt;
    int presses;  // right-arrow presses during the second
    float moved;
  } cases[] = {
      {30, 0.25f, 0, 150}, {64, 0.25f, 0, 320}, {120, 0.25f, 0, 600},
      {30, 0, 3, 150},     {120, 0, 3, 150},    {120, -0.1f, 2, 100 - 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fps) + " fps, tilt " + std::to_string(c.tilt));
    Play p(0);
    p.putKid(900);
    pw::inputDevice().setTiltOverride(c.tilt);
    pw::inputDevice().keyHeld(pw::Key::Left, true);  // held, not pressed: nothing
    for (int i = 0; i < c.presses; ++i) {
      pw::inputDevice().keyDown(pw::Key::Right);
      p.h.advanceAt(1.0 / c.presses, c.fps);
    }
    if (c.presses == 0) p.h.advanceAt(1, c.fps);
    EXPECT_NEAR(p.kidX() - 900, c.moved, 1e-2);
  }
}

TEST(Eggs, TheCharacterStaysOnTheScreenAtEverySize) {
  struct Case {
    int w, h;
    float tilt;
    float x;
  } cases[] = {{1920, 1080, -1, 0}, {1920, 1080, 1, 1920}, {1024, 768, 1, 1024}, {1024, 768, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " tilt " + std::to_string(c.tilt));
    HarnessOptions o;
    o.width = c.w;
    o.height = c.h;
    Play p(0, o);
    EXPECT_EQ(p.game->limit_dreta, static_cast<float>(c.w));
    pw::SceneObject* k = p.kid();
    k->setPosition({k->position().x, k->position().y, 7});
    pw::inputDevice().setTiltOverride(c.tilt);
    p.h.advance(3);
    EXPECT_EQ(p.kidX(), c.x);
    EXPECT_EQ(k->position().z, 0) << "z is set to 0 when held at the edge";
    pw::inputDevice().keyDown(c.tilt < 0 ? pw::Key::Left : pw::Key::Right);
    p.h.frame();
    EXPECT_EQ(p.kidX(), c.x) << "a key press past the edge";
  }
}

// F11, a resized window or a turned tablet mid-game: the limits follow the
// screen, so the character neither leaves the view nor misses a strip of it.
TEST(Eggs, TheLimitsFollowAResizedScreen) {
  Play p(0);
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{2560, 1440}, std::pair{1080, 1920}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    ASSERT_TRUE(p.h.resize(w, h));
    for (float tilt : {1.f, -1.f}) {
      pw::inputDevice().setTiltOverride(tilt);
      p.h.advance(3);
      EXPECT_EQ(p.kidX(), tilt > 0 ? static_cast<float>(w) : 0.f);
    }
    EXPECT_EQ(p.game->limit_dreta, static_cast<float>(w));
  }
  pw::inputDevice().setTiltOverride(0);
}

// Without an accelerometer a finger or mouse held on one half of the screen
// tilts to that side; a scene that follows starts from the defaults again.
TEST(Eggs, AHeldFingerSteersWhereThereIsNoAccelerometer) {
  Play p(0);
  p.putKid(960);
  pw::inputDevice().pointerDown(0, {300, 500});
  p.h.advance(1);
  float left = p.kidX();
  EXPECT_LT(left, 960 - 300);
  pw::inputDevice().pointerUp(0, {300, 500});
  p.h.advance(0.5);
  float stopped = p.kidX();
  p.h.advance(0.5);
  EXPECT_EQ(p.kidX(), stopped) << "level again once let go";
  pw::inputDevice().pointerDown(0, {1700, 500});
  p.h.advance(1);
  EXPECT_GT(p.kidX(), stopped + 300);
  pw::inputDevice().pointerUp(0, {1700, 500});

  ASSERT_TRUE(p.h.load("MainMenu"));
  EXPECT_TRUE(pw::inputDevice().tiltSources().heldArrows);
  EXPECT_FALSE(pw::inputDevice().tiltSources().pointerHalves);
}

TEST(Eggs, DifficultySetsGravityAndTheDropRate) {
  struct Case {
    int dificultad;
    bool setsGravity;
    float gravityY;
    int droppedBy4_6s;
  } cases[] = {{1, true, -10, 3}, {2, true, -20, 4}, {0, false, 0, 0}, {3, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dificultad);
    Play p(c.dificultad);
    EXPECT_EQ(p.game->COUNT, c.droppedBy4_6s ? 1 : 0) << "the first drops at once";
    p.h.advance(3.9 - kFrame);
    EXPECT_TRUE(p.h.object("Canvas/INIT")->activeSelf());
    p.h.advance(0.7);
    EXPECT_FALSE(p.h.object("Canvas/INIT")->activeSelf()) << "the hint goes at 4 s";
    EXPECT_NEAR(pw::physics().gravity().y, c.setsGravity ? c.gravityY : p.gravityBefore.y, 1e-3f);
    EXPECT_EQ(pw::physics().gravity().x, 0.f);
    EXPECT_EQ(p.game->COUNT, c.droppedBy4_6s);
  }
}

TEST(Eggs, EveryFifthDropFromTheFirstIsAnEgg) {
  Play p(0);
  pw::EngineLog::clear();
  std::map<std::string, int> drawn;
  const int n = 150;
  for (int i = 0; i < n; ++i) {
    p.game->createObject();
    pw::SceneObject* z = p.h.object(kDrops);
    pw::SceneObject* o = z->child(z->childCount() - 1);
    const std::string tipo = o->name();
    int looks = 0;
    for (const char* l : {"1", "2", "3"}) looks += o->findChild(l)->activeSelf();
    EXPECT_EQ(looks, 1);
    EXPECT_TRUE(o->findChild(tipo)->activeSelf()) << "the look of its type";
    if (i % 5 == 0) {
      EXPECT_EQ(tipo, "1") << "drop " << i + 1;
    }
    const std::string line = pw::log().debugLines().back();
    ASSERT_EQ(line.rfind("TIPO: ", 0), 0u) << line;
    if (i % 5 != 0) {
      EXPECT_EQ(line, "TIPO: " + tipo) << "unforced drops log their type";
      drawn[tipo]++;
    }
    EXPECT_GE(o->position().x, 0.f);
    EXPECT_LE(o->position().x, 1920.f);
    EXPECT_FLOAT_EQ(o->position().y, z->position().y);
    EXPECT_EQ(o->localScale(), (pw::Vec3{1, 1, 1}));
  }
  EXPECT_EQ(p.game->COUNT, n);
  EXPECT_EQ(pw::log().debugLines().size(), static_cast<size_t>(n));
  const int others = n - n / 5;
  EXPECT_NEAR(drawn["2"] + drawn["3"], others * 2 / 3.0, others * 0.12) << "two of three are stones or snakes";
  EXPECT_GT(drawn["2"], 0);
  EXPECT_GT(drawn["3"], 0);
}

// Real falls: into the basket they count once and go; beside it they fall
// into the removal zone below the screen and go.
TEST(Eggs, TheBasketCatchesWhatFallsIntoItAndTheRestIsRemoved) {
  for (double fps : {30.0, 120.0}) {
    SCOPED_TRACE(fps);
    Play p(1);
    p.quiet();
    p.putKid(600);
    pw::ObjectRef caught = p.dropAt(1, {600, 1100});
    pw::ObjectRef missed = p.dropAt(2, {1500, 1100});
    p.h.advanceAt(12, fps);
    EXPECT_FALSE(caught);
    EXPECT_FALSE(missed);
    EXPECT_EQ(p.inTheAir(), 0u);
    EXPECT_NEAR(p.fill(), 0.15f, 1e-6f) << "the egg counted once; the stone missed";
    EXPECT_EQ(p.sounds("sounds/egg"), 1);
    EXPECT_EQ(p.sounds("sounds/stone"), 0);
  }
}

TEST(Eggs, FiveMinutesOfHardPlayKeepTheObjectCountBounded) {
  Play p(2);
  p.kid()->collider->enabled = false;  // nothing caught: every drop must fall out
  auto objects = [&] {
    long n = 0;
    pw::forEachObject(p.h.engine().root(), [&](pw::SceneObject&) { ++n; });
    return n;
  };
  // Each drop is a few objects (itself and its looks); the scene is the rest.
  const long scene = objects() - static_cast<long>(p.inTheAir()) * 4;
  size_t most = 0, bodies = 0;
  long mostObjects = 0;
  for (int s = 0; s < 300; ++s) {
    p.h.advance(1);
    most = std::max(most, p.inTheAir());
    bodies = std::max(bodies, pw::physics().bodyCount());
    mostObjects = std::max(mostObjects, objects());
  }
  EXPECT_EQ(p.game->COUNT, 201) << "one every 1.5 s";
  EXPECT_LE(most, 5u);
  EXPECT_LE(bodies, most + 3) << "the character, the removal zone and the drops";
  EXPECT_LE(mostObjects, scene + static_cast<long>(most) * 4);
  EXPECT_TRUE(p.h.dump()["problems"].empty());
}

// The x of the lowest egg still above the character, -1 when none falls.
float lowestEgg(Play& p) {
  float target = -1, lowest = 1e9f;
  pw::SceneObject* z = p.h.object(kDrops);
  for (size_t i = 0; i < z->childCount(); ++i) {
    pw::SceneObject* o = z->child(i);
    if (o->name() == "1" && o->position().y < lowest && o->position().y > p.kid()->position().y) {
      lowest = o->position().y;
      target = o->position().x;
    }
  }
  return target;
}

// A child plays: presses an arrow towards the lowest egg, a few times a second.
TEST(Eggs, PlayedWithTheKeysToTheWinLayer) {
  for (double fps : {30.0, 64.0, 120.0}) {
    SCOPED_TRACE(fps);
    Play p(1);
    double wonAt = -1;
    int eggs = 0;
    while (p.h.time() < 120 && wonAt < 0) {
      const float target = lowestEgg(p);
      if (target >= 0 && std::fabs(target - p.kidX()) > 40)
        pw::inputDevice().keyDown(target < p.kidX() ? pw::Key::Left : pw::Key::Right);
      int before = p.sounds("sounds/egg");
      p.h.advanceAt(0.1, fps);
      eggs += p.sounds("sounds/egg") - before;
      if (p.game->STOP_GAME && p.fill() >= 1) wonAt = p.h.time();
    }
    ASSERT_GT(wonAt, 0) << "won within two minutes";
    EXPECT_GE(eggs, 7);
    EXPECT_FALSE(p.game->isInvoking("createObject"));
    EXPECT_FALSE(p.won());
    p.h.advanceAt(2.1, fps);
    EXPECT_TRUE(p.won());
    EXPECT_EQ(p.h.object("Canvas/WinLayer/Text")->text->text, "GOOD JOB!");
    const int count = p.game->COUNT;
    p.h.advanceAt(8, fps);
    EXPECT_EQ(p.game->COUNT, count) << "nothing drops after the win";
    EXPECT_EQ(p.inTheAir(), 0u);
  }
}

// One switch: scanning steps over the two steering pads and the house; the
// child holds the switch while the pad towards the lowest egg has the focus.
TEST(Eggs, OneSwitchScanningSteersByThePadsToTheWin) {
  Play p(1);
  pw::settings().setInt(pw::kScanKey, 1);
  pw::settings().setInt(pw::kScanSpeedKey, 1000);
  p.h.frame();
  EXPECT_TRUE(p.h.object("Canvas/Steer/Left")->activeSelf()) << "the pads show while scanning";
  bool held = false;
  while (p.h.time() < 240 && !p.won()) {
    const float target = lowestEgg(p);
    const std::string want = target < 0 || std::fabs(target - p.kidX()) < 60 ? ""
                             : target < p.kidX()                             ? "Canvas/Steer/Left"
                                                                             : "Canvas/Steer/Right";
    const bool hold = !want.empty() && (held || p.h.focus() == want);
    if (hold != held) {
      held = hold;
      held ? p.h.keyDown("space") : p.h.keyUp("space");
    }
    p.h.frame();
  }
  EXPECT_TRUE(p.won());
}

}  // namespace
