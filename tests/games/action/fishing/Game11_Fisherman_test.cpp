// Fishing: the line under a held finger at several frame rates, the kinds of
// swimmers and their crossings, catches on the bar (each object once), the
// catch animation, broken scenes, a whole game to the win layer and five
// minutes that leave nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "games/action/fishing/G11_contact_objects.h"
#include "games/action/fishing/Game11_Fisherman.h"
#include "pollywick/animator.h"
#include "pollywick/body.h"
#include "pollywick/focus.h"
#include "pollywick/input.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"
#include "shell/GameHelper.h"
#include "tests/harness.h"

namespace {

const std::string kScene = "Game11_Fisherman";
const std::string kSwimmers = "Canvas/Objetos";
const std::string kHook = "Canvas/Canya/Hook";
constexpr double kFrame = 1.0 / 64.0;
const pw::Vec2 kFinger{1500, 300};  // open water, away from every button

// The scene on a difficulty; 0 creates nothing by itself, so a test can make
// its own swimmers with createObject.
struct Play {
  Harness h;
  Game11_Fisherman* game = nullptr;
  bool holding = false;
  bool keys = false;  // the line held by Enter on the focus instead of a finger
  explicit Play(int dificultad, uint32_t seed = 1) : h("", options(seed)) {
    GameHelper::DIFICULTAD = dificultad;
    EXPECT_TRUE(h.load(kScene));
    h.frame();  // start-up
    game = h.object("Game")->script<Game11_Fisherman>();
  }
  static HarnessOptions options(uint32_t seed) {
    HarnessOptions o;
    o.seed = seed;
    return o;
  }
  float fill() const { return game->progress->fillAmount; }
  float line() const { return game->canya->size().y; }
  bool won() { return h.object("Canvas/WinLayer")->activeInHierarchy(); }
  pw::SceneObject* swimmers() { return h.object(kSwimmers); }
  pw::SceneObject* hook() { return h.object(kHook); }
  // A new swimmer (the last child of the swimmers' parent).
  pw::SceneObject* spawn() {
    if (game->STOP_GAME) return swimmers()->child(0);  // nothing new after the win
    size_t before = swimmers()->childCount();
    game->createObject();
    EXPECT_EQ(swimmers()->childCount(), before + 1);
    return swimmers()->child(swimmers()->childCount() - 1);
  }
  void hold(bool on) {
    if (on == holding) return;
    holding = on;
    if (keys)
      pw::inputDevice().key(pw::Key::Enter, on);
    else if (on)
      pw::inputDevice().pointerDown(0, kFinger);
    else
      pw::inputDevice().pointerUp(0, kFinger);
  }
  int sounds(const std::string& clip) {
    int n = 0;
    const nlohmann::json played = h.dump()["sounds"];  // kept: a loop over a temporary's member dangles
    for (auto& s : played) n += s["clip"] == clip;
    return n;
  }
  pw::Vec2 hookPoint() { return pw::Physics::bounds(*hook()).center(); }
};

bool isFish(const pw::SceneObject& o) {
  int t = std::atoi(o.name().c_str());
  return t >= 1 && t <= 7;
}

TEST(Fishing, TheLineGoesDownWhileHeldAndUpWhenLiftedByTheFrame) {
  // Per frame, as the game always counted it: a second of holding lets out
  // three units a frame, so the length follows the frame rate.
  for (float dt : {1.f / 30, 1.f / 64, 1.f / 120}) {
    SCOPED_TRACE(1 / dt);
    Play p(0);
    const int perSecond = static_cast<int>(std::lround(1 / dt));
    p.hold(true);
    std::vector<float> h;
    for (int i = 0; i < perSecond; ++i) {
      p.h.engine().step(dt);
      h.push_back(p.line());
    }
    EXPECT_TRUE(p.game->TOUCHED_SCREEN);
    // Touches reach the game from the dispatcher's step, after its own in the first frame.
    EXPECT_NEAR(h.back(), 3.f * (perSecond - 1), 3.01f);
    for (int i = 0; i < 8 * perSecond; ++i) {
      p.h.engine().step(dt);
      ASSERT_LE(p.line(), 485.f);
    }
    EXPECT_EQ(p.line(), 485.f) << "held long enough, the line stops at 485";
    p.hold(false);
    float last = p.line();
    for (int i = 0; i < 4 * perSecond; ++i) {
      p.h.engine().step(dt);
      ASSERT_GE(p.line(), 0.f);
      ASSERT_LE(p.line(), last);
      last = p.line();
    }
    EXPECT_EQ(p.line(), 0.f);
    EXPECT_FALSE(p.game->TOUCHED_SCREEN);
  }
}

TEST(Fishing, TheLineStepsAndItsEnds) {
  struct Case {
    bool touched;
    float from, to;
  } cases[] = {
      {true, 0, 3},  {true, 482, 485}, {true, 483, 485}, {true, 485, 485}, {false, 485, 480},
      {false, 6, 1}, {false, 5, 0},    {false, 4.9f, 0}, {false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.touched << " " << c.from);
    Play p(0);
    p.game->canya->layout()->sizeDelta = {1, c.from};
    p.game->canya->applyLayout();
    p.game->TOUCHED_SCREEN = c.touched;
    p.game->update();
    EXPECT_FLOAT_EQ(p.line(), c.to);
    EXPECT_FLOAT_EQ(p.game->canya->size().x, 1);
    // The hook hangs at the end of the line.
    pw::Vec2 corners[4];
    p.game->canya->worldCorners(corners);
    EXPECT_NEAR(p.hook()->position().y, corners[0].y, 0.01f);
  }
}

TEST(Fishing, EveryFifthSeventhAndEleventhObjectIsForcedAndTheyComeFromBothSides) {
  Play p(0);
  const float left = p.h.object("Canvas/ZonaIzquierda/Edge")->position().x;
  const float right = p.h.object("Canvas/ZonaDerecha/Edge")->position().x;
  const float top = p.h.object("Canvas/ZonaDerecha/Edge")->position().y;
  const float deep = p.h.object("Canvas/ZonaDerecha/Deep")->position().y;
  std::vector<float> heights, sizes;
  for (int n = 1; n <= 90; ++n) {
    SCOPED_TRACE(n);
    pw::SceneObject* o = p.spawn();
    int want = n % 7 == 0 ? 8 : n % 5 == 0 ? 9 : n % 11 == 0 ? 10 : 0;
    int tipo = std::atoi(o->name().c_str());
    if (want)
      EXPECT_EQ(tipo, want);
    else
      EXPECT_TRUE(tipo >= 1 && tipo <= 7) << tipo;
    for (int k = 1; k <= 10; ++k)
      EXPECT_EQ(o->findChild(std::to_string(k))->activeSelf(), k == tipo) << "one look, its own";
    float size = o->localScale().y;
    if (want) {
      EXPECT_EQ(size, 1.f);
    } else {
      EXPECT_GE(size, 0.4f);
      EXPECT_LE(size, 1.1f);
      sizes.push_back(size);
    }
    // Odd ones from the right, even ones from the left and mirrored.
    EXPECT_FLOAT_EQ(o->position().x, n % 2 ? right : left);
    EXPECT_FLOAT_EQ(o->localScale().x, n % 2 ? size : -size);
    EXPECT_GE(o->position().y, deep);
    EXPECT_LE(o->position().y, top);
    heights.push_back(o->position().y);
    EXPECT_TRUE(pw::tweens().running(o, "MoveObject" + std::to_string(n)));
    EXPECT_EQ(o->animator->enabled, tipo != 8) << "the boot does not swim";
  }
  EXPECT_EQ(std::count(pw::log().debugLines().begin(), pw::log().debugLines().end(), " - "), 45);
  auto spread = [](std::vector<float> v) {
    return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
  };
  EXPECT_GT(spread(heights), 0.8f * (top - deep)) << "varied heights";
  EXPECT_GT(spread(sizes), 0.5f) << "varied sizes";
}

TEST(Fishing, ObjectsComeByDifficultyAndFromTheThirtiethEvery125Seconds) {
  struct Case {
    int dificultad;
    double thirtieth;  // 1 s, then every interval
    double interval;
  } cases[] = {{1, 1 + 29 * 2.0, 2.0}, {2, 1 + 29 * 1.5, 1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dificultad);
    Play p(c.dificultad);
    p.h.advance(1 - kFrame);  // the start-up frame counts
    EXPECT_EQ(p.game->COUNT, 0);
    p.h.advance(kFrame);
    EXPECT_EQ(p.game->COUNT, 1);
    p.h.advance(c.interval * 10);
    EXPECT_EQ(p.game->COUNT, 11);
    while (p.game->COUNT < 30) p.h.frame();
    EXPECT_NEAR(p.h.time(), c.thirtieth, 2 * kFrame);
    p.h.frame();
    EXPECT_EQ(p.game->COUNT, 31) << "the first of the new pace at once";
    p.h.advance(12.5 - 2 * kFrame);  // the new pace counts from the 30th
    EXPECT_EQ(p.game->COUNT, 40);
    p.h.frame();
    EXPECT_EQ(p.game->COUNT, 41) << "then one every 1.25 s";
    EXPECT_FALSE(p.h.object("Canvas/INIT")->activeSelf()) << "the hint goes after 2.5 s";
  }
  Play none(3);
  none.h.advance(10);
  EXPECT_EQ(none.game->COUNT, 0) << "an unknown difficulty creates nothing";
}

TEST(Fishing, CrossingsTakeTheirTimeAtAnyFrameRateAndEndDestroyed) {
  for (float dt : {1.f / 30, 1.f / 120}) {
    SCOPED_TRACE(1 / dt);
    Play p(2);
    // Game time, not frames, times the spawns and the crossings.
    int frames = 0;
    while (p.game->COUNT < 1) {
      p.h.engine().step(dt);
      ++frames;
    }
    EXPECT_NEAR(frames * dt, 1, 1.01 * dt) << "a second after the start-up";
    pw::ObjectRef first(p.swimmers()->child(0));
    double born = frames * dt;
    while (first) {
      p.h.engine().step(dt);
      ++frames;
    }
    double crossing = frames * dt - born;
    EXPECT_GE(crossing, 7 - dt);
    EXPECT_LE(crossing, 14 + 2 * dt) << "hard: 7 to 14 s";
  }
}

TEST(Fishing, CatchesMoveTheBarWithinZeroAndOne) {
  // Types caught in order from an empty bar.
  struct Case {
    int dificultad;
    std::vector<int> types;
    float fill;
    bool wins;
  } cases[] = {
      {1, {9, 8, 10}, 0.f, false},                     // never below empty
      {1, {1, 1, 1, 1, 1, 1}, 0.9f, false},            // six fish on easy are not enough...
      {1, {1, 2, 3, 4, 5, 6, 7}, 1.f, true},           // ...the seventh fills it
      {2, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 0.9f, false},   // hard: 0.1 a fish
      {2, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1.f, true},  // ten fish
      {2, {1, 1, 1, 9}, 0.22f, false},                 // a jellyfish takes 0.08
      {2, {1, 1, 1, 8}, 0.24f, false},                 // a boot 0.06
      {2, {1, 1, 1, 10}, 0.28f, false},                // a can 0.02
      {1, {1, 1, 1, 1, 1, 1, 1, 9, 8}, 1.f, true},     // after the win nothing counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dificultad << " " << c.types.size());
    Play p(0);
    GameHelper::DIFICULTAD = c.dificultad;
    for (int t : c.types) {
      pw::SceneObject* o = p.spawn();
      o->setName(std::to_string(t));
      p.game->tocadoObjeto(t, o);
      p.h.advance(0.1);
    }
    EXPECT_NEAR(p.fill(), c.fill, 1e-5f);
    EXPECT_EQ(p.game->STOP_GAME, c.wins);
    int fish = 0, jelly = 0, other = 0;
    for (size_t i = 0; i < c.types.size() && (fish + jelly + other) < static_cast<int>(c.types.size()); ++i) {
      if (c.wins && fish == (c.dificultad == 1 ? 7 : 10)) break;
      int t = c.types[i];
      (t == 9 ? jelly : t == 8 || t == 10 ? other : fish) += 1;
    }
    EXPECT_EQ(p.sounds("sounds/fish_catch"), fish);
    EXPECT_EQ(p.sounds("sounds/fish_jelly"), jelly);
    EXPECT_EQ(p.sounds("sounds/fish_oops"), other);
    EXPECT_EQ(p.sounds("sounds/win"), c.wins ? 1 : 0);
  }
}

TEST(Fishing, TheWinLayerOpensThreeSecondsAfterTheWinningCatchAndNothingIsMadeAfter) {
  Play p(2);
  p.h.advance(3);
  GameHelper::DIFICULTAD = 2;
  p.game->progress->fillAmount = 0.95f;
  pw::SceneObject* o = p.swimmers()->child(0);
  p.game->tocadoObjeto(1, o);
  ASSERT_TRUE(p.game->STOP_GAME);
  const int count = p.game->COUNT;
  p.h.advance(3 - kFrame);
  EXPECT_FALSE(p.won());
  p.h.advance(2 * kFrame);
  EXPECT_TRUE(p.won());
  EXPECT_EQ(p.h.object("Canvas/WinLayer/Text")->text->text, "GOOD JOB!");
  const float line = p.line();
  p.hold(true);
  p.h.advance(30);
  EXPECT_EQ(p.game->COUNT, count) << "no swimmer after the win";
  EXPECT_EQ(p.line(), line) << "the line froze";
  EXPECT_EQ(p.swimmers()->childCount(), 0u) << "the last crossings ended";
  EXPECT_EQ(p.sounds("sounds/win"), 2) << "the game's at the catch, the layer's when it opens";
}

TEST(Fishing, AnObjectTouchingTheHookTwiceCountsOnce) {
  // Physics steps at 50 Hz whatever the frame rate; the hook catches at any.
  for (float dt : {1.f / 30, 1.f / 64, 1.f / 120}) {
    SCOPED_TRACE(1 / dt);
    Play p(0);
    auto run = [&](double seconds) {
      for (long i = std::lround(seconds / dt); i > 0; --i) p.h.engine().step(dt);
    };
    GameHelper::DIFICULTAD = 2;
    pw::SceneObject* fish = p.spawn();
    fish->setName("3");
    run(0.1);
    // Onto the hook, through the real physics step.
    pw::tweens().stop(fish, "MoveObject1");
    pw::Vec2 at = p.hookPoint();
    fish->setPosition({at.x, at.y, 0});
    run(0.1);
    EXPECT_TRUE(p.game->caught(fish)) << "the hook caught it";
    EXPECT_FALSE(fish->collider->enabled) << "out of play at once";
    // A second entry, as a fish flying back past the hook would make.
    auto* contact = p.hook()->script<G11_contact_objects>();
    contact->onTriggerEnter2D(*fish);
    p.game->tocadoObjeto(3, fish);
    run(1);
    EXPECT_NEAR(p.fill(), 0.1f, 1e-6f);
    EXPECT_EQ(p.sounds("sounds/fish_catch"), 1);
    EXPECT_GE(std::count(pw::log().debugLines().begin(), pw::log().debugLines().end(), "Collide!!! "), 2);
    // Something that is not a swimmer passes the hook unnoticed.
    pw::SceneObject* stray = p.spawn();
    stray->setName("Stray");
    contact->onTriggerEnter2D(*stray);
    EXPECT_FALSE(p.game->caught(stray));
  }
}

TEST(Fishing, ACatchSwellsFliesToTheFixedPointShrinksAndVanishes) {
  for (int parity : {1, 2}) {
    SCOPED_TRACE(parity);
    Play p(0);
    pw::SceneObject* o = p.spawn();
    if (parity == 2) o = p.spawn();  // an even one, mirrored
    pw::ObjectRef ref(o);
    o->setName("1");
    pw::Vec3 p0{900, 500, 0};
    o->setPosition(p0);
    const float s0 = o->localScale().y;
    const float side = o->localScale().x < 0 ? -1.f : 1.f;
    p.game->tocadoObjeto(1, o);
    p.h.advance(0.2);
    EXPECT_GT(o->localScale().y, s0 + 0.3f * (10 - s0));
    EXPECT_LT(o->localScale().y, s0 + 0.7f * (10 - s0));
    EXPECT_LT(o->position().x, 0.7f * p0.x) << "on its way, whatever its crossing says";
    EXPECT_GT(o->position().x, 0.3f * p0.x);
    // Its largest just before the shrink starts, 0.4 s after the catch.
    float most = 0;
    pw::Vec3 at;
    for (int i = 0; i < 20; ++i) {
      p.h.frame();
      if (std::fabs(o->localScale().y) > most) {
        most = std::fabs(o->localScale().y);
        at = o->position();
        EXPECT_GT(o->localScale().x * side, 0.f) << "still facing its way";
      }
    }
    EXPECT_GT(most, 9.3f);
    EXPECT_LE(most, 10.f);
    EXPECT_NEAR(at.x, 0, 0.07f * p0.x);
    EXPECT_NEAR(at.y, 400, 0.07f * (p0.y - 400));
    p.h.advance(0.2);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_NEAR(o->localScale().y, 0, 1.5f);
    EXPECT_NEAR(o->position().y, 400, 2) << "it shrinks where it arrived";
    p.h.advance(20);
    EXPECT_FALSE(ref) << "its crossing ended and took it away";
  }
}

TEST(Fishing, BrokenScenesNameWhatIsMissing) {
  Harness h;
  struct Case {
    const char* scene;
    std::vector<std::string> mentions;
  } cases[] = {
      {"TestSceneFishingNoBoot",
       {"TestSceneFishingNoBoot.json", "\"Game\"", "prefabObject", "template \"Swimmer\" has no child \"8\""}},
      {"TestSceneFishingNoHook",
       {"TestSceneFishingNoHook.json", "\"Game\"", "canya", "\"Canya\" has no child \"Hook\""}},
      {"TestSceneFishingHookNoCollider",
       {"TestSceneFishingHookNoCollider.json", "\"Game\"", "canya", "\"Canya/Hook\" has no collider"}},
  };
  for (auto& c : cases) {
    std::string err;
    EXPECT_FALSE(h.engine().loadScene(c.scene, &err)) << c.scene;
    for (auto& m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << c.scene << ": " << err << "\nlacks " << m;
  }
}

// A child fishes: the line goes down to the nearest fish coming its way and
// comes up when there is none.
double playToTheWin(Play& p, double limit, float dt, int& catches) {
  double wonAt = -1;
  int caughtBefore = 0;
  while (p.h.time() < limit) {
    pw::Vec2 hook = p.hookPoint();
    const pw::SceneObject* target = nullptr;
    for (auto& c : p.swimmers()->children()) {
      if (!c->activeSelf() || !isFish(*c) || p.game->caught(c.get())) continue;
      float dx = c->position().x - hook.x;
      bool coming = (dx > 0) == (c->localScale().x > 0);  // the unmirrored swim to the left
      if (!coming || std::fabs(dx) > 700) continue;
      if (!target || std::fabs(dx) < std::fabs(target->position().x - hook.x)) target = c.get();
    }
    if (!target)
      p.hold(false);
    else if (hook.y > target->position().y + 10)
      p.hold(true);
    else if (hook.y < target->position().y - 10)
      p.hold(false);
    p.h.engine().step(dt);
    int now = 0;
    for (auto& c : p.swimmers()->children()) now += p.game->caught(c.get());
    if (now > caughtBefore) catches += now - caughtBefore;
    caughtBefore = now;
    if (p.game->STOP_GAME && wonAt < 0) wonAt = p.h.time();
    if (p.won()) break;
  }
  p.hold(false);
  return wonAt;
}

TEST(Fishing, PlayedToTheWinLayer) {
  struct Case {
    int dificultad;
    float dt;
  } cases[] = {{1, 1.f / 64}, {2, 1.f / 64}, {2, 1.f / 30}, {2, 1.f / 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dificultad << " at " << 1 / c.dt << " fps");
    Play p(c.dificultad, 7);
    int catches = 0;
    double wonAt = playToTheWin(p, 240, c.dt, catches);
    ASSERT_GT(wonAt, 0) << "won within four minutes";
    EXPECT_TRUE(p.won());
    EXPECT_NEAR(p.h.time(), wonAt + 3, 2 * c.dt);
    EXPECT_FLOAT_EQ(p.fill(), 1.f);
    EXPECT_GE(p.sounds("sounds/fish_catch"), c.dificultad == 1 ? 7 : 10);
    EXPECT_EQ(p.sounds("sounds/win"), 2) << "the game's and the layer's";
    EXPECT_TRUE(p.h.dump()["problems"].empty()) << p.h.dump()["problems"];
  }
}

TEST(Fishing, KeysAlonePlayToTheWin) {
  Play p(1, 7);
  p.keys = true;
  EXPECT_EQ(p.h.focus(), "Canvas/Boat");
  int catches = 0;
  ASSERT_GT(playToTheWin(p, 240, 1.f / 64, catches), 0);
  EXPECT_TRUE(p.won());
  EXPECT_GE(catches, 7);
}

// One switch: a swimmer that comes under the hook waits three scanning
// steps there, then swims on to where it was going, in the time it had left.
TEST(Fishing, OneSwitchScanningStopsASwimmerUnderTheHook) {
  Play p(0);
  pw::settings().setInt(pw::kScanKey, 1);
  pw::settings().setInt(pw::kScanSpeedKey, 1000);
  pw::SceneObject* s = p.spawn();
  const float hookX = p.hookPoint().x;
  ASSERT_TRUE([&] {
    for (int i = 0; i < 64 * 30; ++i, p.h.frame())
      if (std::fabs(s->position().x - hookX) < 24) return true;
    return false;
  }());
  p.h.frame();
  const pw::Vec3 waiting = s->position();
  p.h.advance(2.9);
  EXPECT_EQ(s->position(), waiting);
  p.h.advance(0.3);
  EXPECT_NE(s->position().x, waiting.x) << "on its way again after three steps";
  // Off its wait it does not stop there again, and it still ends destroyed.
  pw::ObjectRef gone(s);
  p.h.advance(30);
  EXPECT_FALSE(gone);
}

TEST(Fishing, FiveMinutesLeaveNothingSwimmingForever) {
  // Nobody fishing, and a finger that never lets go (the hook at the bottom
  // catches now and then); neither game ends.
  for (bool held : {false, true}) {
    SCOPED_TRACE(held);
    Play p(2, 11);
    p.hold(held);
    size_t most = 0, mostTweens = 0;
    std::vector<std::pair<double, pw::ObjectRef>> caught;
    for (int s = 0; s < 300; ++s) {
      p.h.advance(1);
      most = std::max(most, p.swimmers()->childCount());
      mostTweens = std::max(mostTweens, pw::tweens().count());
      for (auto& c : p.swimmers()->children())
        if (p.game->caught(c.get()) &&
            std::none_of(caught.begin(), caught.end(), [&](auto& e) { return e.second == c.get(); }))
          caught.emplace_back(p.h.time(), pw::ObjectRef(c.get()));
    }
    EXPECT_GT(p.game->COUNT, 220);
    EXPECT_LE(most, 14u) << "one every 1.25 s, each gone within 14 s";
    EXPECT_LE(mostTweens, most + 2);
    EXPECT_EQ(caught.empty(), !held);
    for (auto& [when, ref] : caught)
      if (when < p.h.time() - 15) {
        EXPECT_FALSE(ref) << "a caught one goes with its crossing";
      }
  }
}

}  // namespace
