// Balloon popping: catches and escapes on the bar, the side a caught balloon
// leaves by, bursts at the top edge, spawning by difficulty, a whole game to
// the win layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "games/action/balloons/Game6_Globos.h"
#include "pollywick/focus.h"
#include "pollywick/input.h"
#include "pollywick/object.h"
#include "pollywick/particles.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"
#include "shell/GameHelper.h"
#include "tests/harness.h"

namespace {

// Every object path below hangs on these names. A lookup that finds nothing is read as "the
// balloon is gone", so a renamed scene object would mislead those checks.
const std::string kScene = "Game6_Globos";
const std::string kBoard = "Canvas/Board";
constexpr double kFrame = 1.0 / 64.0;

// The scene with the chosen difficulty; 0 spawns nothing, so a test can
// place its own balloons.
struct Play {
  Harness h;
  Game6_Globos* game = nullptr;
  pw::Vec2 gravityBefore;
  explicit Play(int dificultad) {
    GameHelper::DIFICULTAD = dificultad;
    gravityBefore = pw::physics().gravity();
    EXPECT_TRUE(h.load(kScene));
    h.frame();  // start-up
    game = h.object("Game")->script<Game6_Globos>();
  }
  float fill() const { return game->progress->fillAmount; }
  bool won() { return h.object("Canvas/WinLayer")->activeInHierarchy(); }
  // A new balloon at a given place, returned with its number.
  int spawnAt(pw::Vec2 p) {
    int n = game->COUNT;
    game->createObject();
    balloon(n)->setPosition({p.x, p.y, 0});
    return n;
  }
  pw::SceneObject* balloon(int n) { return h.object("Canvas/Globos/" + std::to_string(n)); }
  void touch(pw::Vec2 p) {
    pw::inputDevice().pointerDown(0, p);
    h.frame();
    pw::inputDevice().pointerUp(0, p);
    h.frame();
  }
  int sounds(const std::string& clip) {
    int n = 0;
    const nlohmann::json played = h.dump()["sounds"];
    for (auto& s : played) n += s["clip"] == clip;
    return n;
  }
};

TEST(Balloons, CatchesAndEscapesMoveTheBarWithinZeroAndOne) {
  // C: a balloon is caught; E: a balloon escapes at the top edge.
  struct Case {
    std::string events;
    float fill;
    bool wins;
  } cases[] = {
      {"EEE", 0.f, false},                // never below empty
      {"CCCCCCCCCCC", 0.99f, false},      // eleven are not enough
      {"CCCCCCCCCCCC", 1.f, true},        // the twelfth fills it
      {"CCCEEECCCCCCCCC", 0.93f, false},  // escapes need more catches...
      {"CCCEEECCCCCCCCCC", 1.f, true},    // ...one more here
      {"CCCCCCCCCCCCE", 1.f, true},       // after the win an escape is free
      {"ECCCCCCCCCCCC", 1.f, true},       // an escape on an empty bar costs nothing
  };
  // A catch adds 0.09 and an escape takes 0.05, held within 0 and 1. For CCCEEE and nine more
  // catches that is 0.27 - 0.15 + 0.81 = 0.93. A tenth makes 1.02, which is held at 1 and wins.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    Play p(0);
    for (char e : c.events) {
      int n = p.spawnAt({500, 300});
      if (e == 'C')
        p.game->tocadoObjeto(n);
      else
        p.game->eliminarObjeto(n, false);
      // Long enough for a caught balloon to fly off and be destroyed before the next event, which
      // the child count below relies on.
      p.h.advance(0.25);
    }
    EXPECT_NEAR(p.fill(), c.fill, 1e-4f);
    EXPECT_EQ(p.game->STOP_GAME, c.wins);
    EXPECT_TRUE(p.game->listaObjetos.empty());
    EXPECT_EQ(p.h.object("Canvas/Globos")->childCount(), 0u) << "every balloon is destroyed";
    // A catch makes no pop. An escape pops even after the win, when it no longer costs anything.
    EXPECT_EQ(p.sounds("sounds/pop"), static_cast<int>(std::count(c.events.begin(), c.events.end(), 'E')));
  }
}

TEST(Balloons, ACaughtBalloonLeavesByTheNearerSide) {
  struct Case {
    float x;
    // The middle of the screen is 960, and a balloon exactly there goes left. Both targets lie 100
    // pixels outside the screen.
    float targetX;
  } cases[] = {{1500, 2020}, {961, 2020}, {960, -100}, {300, -100}, {0, -100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Play p(0);
    int n = p.spawnAt({c.x, 500});
    pw::SceneObject* b = p.balloon(n);
    p.game->tocadoObjeto(n);
    // The tween is already running when tocadoObjeto returns, with no frame in between.
    EXPECT_TRUE(pw::tweens().running(b, "MoveNenufars"));
    EXPECT_TRUE(p.game->listaObjetos.empty()) << "out of play at once";
    p.h.advance(5 * kFrame);
    // Looked up again by number before b is used, because b would dangle if the balloon had
    // already been destroyed.
    ASSERT_EQ(p.balloon(n), b) << "still flying";
    float moved = b->position().x - c.x;
    // The product is positive when both signs agree. From 300 the way to -100 is -400, so the
    // movement must be negative too.
    EXPECT_GT(moved * (c.targetX - c.x), 0.f) << "heading for " << c.targetX;
    p.h.advance(0.1);
    EXPECT_EQ(p.balloon(n), nullptr) << "gone once off the screen";
    EXPECT_NEAR(p.fill(), 0.09f, 1e-6f);
  }
}

TEST(Balloons, TouchesCatchTheFirstBalloonHitAndNothingAfterTheWin) {
  Play p(0);
  int first = p.spawnAt({800, 400});
  // Both balloons share one spot, so the touch below falls on both and their order decides which
  // one is caught.
  int second = p.spawnAt({800, 400});
  p.h.frame();
  p.touch(pw::Physics::bounds(*p.balloon(first)).center());
  ASSERT_EQ(p.game->listaObjetos.size(), 1u);
  EXPECT_EQ(p.game->listaObjetos[0]->name(), std::to_string(second));
  EXPECT_EQ(p.sounds("sounds/success"), 1);

  p.touch({100, 700});  // the sky: nothing
  EXPECT_EQ(p.game->listaObjetos.size(), 1u);
  EXPECT_EQ(p.sounds("sounds/success"), 1);

  // Set by hand to stand for a won game, which spares the test twelve catches.
  p.game->STOP_GAME = true;
  p.touch(pw::Physics::bounds(*p.balloon(second)).center());
  EXPECT_EQ(p.game->listaObjetos.size(), 1u) << "ignored once the game is won";
  EXPECT_EQ(p.sounds("sounds/success"), 1);
}

TEST(Balloons, TheTopEdgeBurstsABalloonAndTheBurstGoesAfterTenSeconds) {
  Play p(0);
  // Starts half full so that the loss of 0.05 shows. On an empty bar an escape would change
  // nothing.
  p.game->progress->fillAmount = 0.5f;
  // Just under the top edge at 1080, so two frames of rising are enough to reach it.
  int n = p.spawnAt({700, 1060});
  p.h.advance(2 * kFrame);
  EXPECT_EQ(p.balloon(n), nullptr);
  EXPECT_TRUE(p.game->listaObjetos.empty());
  EXPECT_NEAR(p.fill(), 0.45f, 1e-6f);
  EXPECT_EQ(p.sounds("sounds/pop"), 1);
  pw::SceneObject* board = p.h.object(kBoard);
  ASSERT_EQ(board->childCount(), 1u);
  pw::SceneObject* burst = board->child(0);
  EXPECT_NEAR(burst->position().x, 700, 1);
  EXPECT_EQ(burst->localScale(), (pw::Vec3{1, 1, 1}));
  p.h.advance(0.5);
  EXPECT_FALSE(burst->particles->particles().empty()) << "bits in the air";
  // The burst appeared within the first two frames. It is now about 9.8 s old, and the next step
  // takes it just past ten.
  p.h.advance(9.3);
  EXPECT_EQ(board->childCount(), 1u);
  p.h.advance(0.3);
  EXPECT_EQ(board->childCount(), 0u);
}

TEST(Balloons, ACaughtBalloonThatMeetsTheEdgeInFlightBurstsThere) {
  Play p(0);
  int n = p.spawnAt({700, 1060});
  p.game->tocadoObjeto(n);  // before the physics has seen it
  p.h.advance(0.25);
  EXPECT_EQ(p.sounds("sounds/pop"), 1);
  // The catch gives 0.09 and the burst takes 0.05 back, so a balloon can count both ways.
  EXPECT_NEAR(p.fill(), 0.04f, 1e-6f);
  EXPECT_EQ(p.h.object(kBoard)->childCount(), 1u);
}

TEST(Balloons, DifficultySetsGravityAndSpawnRate) {
  struct Case {
    int dificultad;
    bool setsGravity;
    float gravityY;  // upward
    int spawnedBy2_75s;
  } cases[] = {{1, true, 30, 3}, {2, true, 40, 6}, {0, false, 0, 0}, {3, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dificultad);
    Play p(c.dificultad);
    // The start-up frame has already passed, so this ends at 2.75 s on the clock.
    p.h.advance(2.75 - kFrame);
    EXPECT_NEAR(pw::physics().gravity().y, c.setsGravity ? c.gravityY : p.gravityBefore.y, 1e-3f);
    EXPECT_EQ(pw::physics().gravity().x, 0.f);
    EXPECT_EQ(p.game->COUNT, c.spawnedBy2_75s);
    // The same as COUNT, so no balloon has left play yet by that time.
    EXPECT_EQ(p.game->listaObjetos.size(), static_cast<size_t>(c.spawnedBy2_75s));
  }
}

TEST(Balloons, SpawnedBalloonsHaveOneLookAScaleAMassAndANewNumber) {
  Play p(0);
  std::set<std::string> names;
  for (int i = 0; i < 40; ++i) {
    p.game->createObject();
    // No frame runs inside this loop, so nothing leaves the list and the last entry is the balloon
    // just made.
    pw::SceneObject* b = p.game->listaObjetos.back().get();
    names.insert(b->name());
    int looks = 0;
    // The looks are children named "1" to "6", and exactly one of them may be on.
    for (int v = 1; v <= 6; ++v) looks += b->findChild(std::to_string(v))->activeSelf();
    EXPECT_EQ(looks, 1);
    pw::Vec3 s = b->localScale();
    EXPECT_GE(s.x, 0.5f);
    EXPECT_LE(s.x, 1.5f);
    EXPECT_LE(std::abs(s.y - s.x), 0.1f + 1e-6f);
    EXPECT_GE(b->body->mass, 5.f);
    EXPECT_LE(b->body->mass, 15.f);
    EXPECT_GE(b->position().x, p.game->limit_esquerra);
    EXPECT_LE(b->position().x, p.game->limit_dreta);
    EXPECT_FLOAT_EQ(b->position().y, p.h.object("Canvas/Globos")->position().y);
  }
  EXPECT_EQ(names.size(), 40u) << "numbers never repeat";
  EXPECT_EQ(p.game->COUNT, 40);
}

// After a resize the balloons rise across the new width, no wider.
TEST(Balloons, BalloonsRiseAcrossTheWidthOfAResizedScreen) {
  Play p(0);
  for (int w : {2560, 1024}) {
    SCOPED_TRACE(w);
    ASSERT_TRUE(p.h.resize(w, 1080));
    p.h.frame();
    float most = 0;
    for (int i = 0; i < 60; ++i) {
      p.game->createObject();
      most = std::max(most, p.game->listaObjetos.back()->position().x);
    }
    EXPECT_LE(most, static_cast<float>(w));
    EXPECT_GT(most, w * 0.9f) << "the far side gets balloons too";
  }
}

// A child plays the easy game: each balloon is touched once it is in sight.
TEST(Balloons, PlayedToTheWinLayer) {
  Play p(1);
  int catches = 0;
  double wonAt = -1;  // the frame of the winning touch
  while (p.h.time() < 60 && wonAt < 0) {
    p.h.frame();
    for (const pw::ObjectRef& b : p.game->listaObjetos) {
      pw::Bounds r = pw::Physics::bounds(*b);
      if (r.min.y < 150) continue;  // not yet in sight
      const double down = p.h.time() + kFrame;
      p.touch(r.center());
      ++catches;
      if (p.game->STOP_GAME) wonAt = down;
      break;
    }
  }
  ASSERT_GT(wonAt, 0);
  EXPECT_EQ(catches, 12);
  EXPECT_FLOAT_EQ(p.fill(), 1.f);
  EXPECT_FALSE(p.game->isInvoking("createObject"));
  const int count = p.game->COUNT;
  while (p.h.time() + 1e-9 < wonAt + 2 - kFrame) p.h.frame();
  EXPECT_FALSE(p.won());
  p.h.advance(2 * kFrame);
  EXPECT_TRUE(p.won()) << "two seconds after the winning touch";
  EXPECT_EQ(p.h.object("Canvas/WinLayer/Text")->text->text, "GOOD JOB!");
  p.h.advance(10);
  EXPECT_EQ(p.game->COUNT, count) << "no balloon after the win";
  EXPECT_FLOAT_EQ(p.fill(), 1.f) << "late bursts cost nothing";
}

// The same with keys alone: Tab finds a balloon, Enter catches it.
TEST(Balloons, PlayedToTheWinWithKeysAlone) {
  Play p(1);
  int presses = 0;
  while (p.h.time() < 90 && !p.won()) {
    if (p.h.focus().rfind("Canvas/Globos/", 0) == 0) {
      p.h.key("enter");
      ++presses;
    } else {
      p.h.key("tab");
    }
    p.h.advance(0.25);
  }
  EXPECT_TRUE(p.won());
  EXPECT_GE(presses, 12);
  // After the win the focus is on the result layer's buttons, and Enter continues.
  p.h.advance(5);
  EXPECT_EQ(p.h.focus(), "Canvas/WinLayer/Menu/Continue");
  p.h.key("enter");
  p.h.frame();
  EXPECT_EQ(p.h.engine().sceneName(), kScene);
  EXPECT_FALSE(p.won());
}

// One switch: the focus steps by itself, the balloon it is on waits, a
// balloon that gets away costs nothing, and Space is the only key.
TEST(Balloons, OneSwitchScanningWaitsForTheChildToTheWin) {
  Play p(1);
  pw::settings().setInt(pw::kScanKey, 1);
  pw::settings().setInt(pw::kScanSpeedKey, 1500);
  // The balloon the focus is on stops where it is.
  while (p.h.time() < 30 && p.h.focus().rfind("Canvas/Globos/", 0) != 0) p.h.frame();
  pw::SceneObject* held = p.h.engine().focus().current().get();
  ASSERT_NE(held, nullptr);
  const float y = held->position().y;
  p.h.advance(1);
  ASSERT_EQ(p.h.engine().focus().current().get(), held);
  EXPECT_NEAR(held->position().y, y, 1);
  // An escape costs nothing.
  p.game->progress->fillAmount = 0.5f;
  p.spawnAt({300, 1300});
  p.h.advance(0.5);
  EXPECT_FLOAT_EQ(p.fill(), 0.5f);
  p.game->progress->fillAmount = 0;
  // Pressed whenever the focus is on a balloon, the child wins.
  while (p.h.time() < 240 && !p.won()) {
    if (p.h.focus().rfind("Canvas/Globos/", 0) == 0) p.h.key("space");
    p.h.advance(0.25);
  }
  EXPECT_TRUE(p.won());
}

}  // namespace
