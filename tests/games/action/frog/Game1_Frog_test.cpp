// The frog game through the headless runner: lily layout, swinging, jumps,
// slides and both endings.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "games/action/frog/Game1_Frog.h"
#include "pollywick/animator.h"
#include "pollywick/clock.h"
#include "pollywick/focus.h"
#include "pollywick/input.h"
#include "pollywick/object.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"
#include "shell/GameHelper.h"
#include "tests/harness.h"

namespace {

// Plays the frog game headlessly, frame by frame, and checks the script's public fields, the
// running tweens and the dump of sounds played. Most tests build a FrogRun, which chooses the
// difficulty and language before the scene loads, then wait for a state, press, and wait again.
// Waiting is done by polling a condition between frames, so game time moves solely when a test
// steps it. Two flags on the script tie the tests together: while both are clear the frog is
// aiming and takes input, and a jump, a slide or either ending sets at least one of them. Endings
// are timed from the frame or sound that caused them.
constexpr double kFrame = 1.0 / 64.0;
const std::string kWin = "Canvas/WinLayer";
const std::string kLose = "Canvas/LoseLayer";

// Looks the script up through the scene object on each call and dereferences both pointers
// unchecked, so the Game object must still exist.
Game1_Frog& game(Harness& h) { return *h.object("Game")->script<Game1_Frog>(); }

// A fresh app at a chosen difficulty and language, in the frog scene.
struct FrogRun {
  Harness h;
  explicit FrogRun(int difficulty = 1, int language = 1, uint32_t seed = 1, pw::Vec2 screen = {1920, 1080})
      : h("", options(seed, screen)), centre(screen * 0.5f) {
    // These are static fields and must be set before the scene loads: the lily count, the sweep
    // time and the spoken numbers are already fixed when the first frame has run. Being static
    // they also outlive the run, which is why each FrogRun sets both again.
    GameHelper::DIFICULTAD = difficulty;
    GameHelper::IDIOMA = language;
    EXPECT_TRUE(h.load("Game1_Frog"));
    h.frame();  // start-up
  }
  static HarnessOptions options(uint32_t seed, pw::Vec2 screen) {
    HarnessOptions o;
    o.seed = seed;
    o.width = static_cast<int>(screen.x);
    o.height = static_cast<int>(screen.y);
    return o;
  }
  // Declared after h but computed from the constructor's screen argument, so it does not depend on
  // the harness. It is where touches land: 960, 540 on the default screen.
  pw::Vec2 centre;
  Game1_Frog& g() { return game(h); }
  pw::SceneObject* frog() { return g().granota.get(); }
  pw::SceneObject* circle() { return g().granota->child(0); }
  // True while a press can start a jump. Winning sets _YOU_LOSE as well as losing does, so this
  // stays false after either ending, and waiting for it after the last lily would run out of
  // frames.
  bool aiming() { return !g()._STOP_GAME && !g()._YOU_LOSE; }

  // Fingers down in one frame, up in the next.
  void touch(std::vector<int> fingers = {0}) {
    for (int f : fingers) pw::inputDevice().pointerDown(f, centre);
    h.frame();
    for (int f : fingers) pw::inputDevice().pointerUp(f, centre);
    h.frame();
  }
  // Frames until the aim is (or is not) on the next lily; false if it never is.
  bool waitForAim(bool onLily) {
    // 64 * 20 frames of 1/64 s is 20 seconds of game time, several sweeps at the slowest setting
    // of 3.5 s. The state is tested before stepping, so nothing moves if it already holds.
    for (int i = 0; i < 64 * 20; ++i) {
      if (aiming() && g().JUMP_OK == onLily) return true;
      h.frame();
    }
    return false;
  }
  // Well inside the next lily, so the next frame's swing keeps it there.
  bool aimedWell() {
    // The flags are tested before the list is indexed: once the game has ended there may be no
    // next lily for NEXT_POS to name.
    if (!aiming() || !g().JUMP_OK) return false;
    pw::Vec3 d = circle()->position() - g().listaNenufar[static_cast<size_t>(g().NEXT_POS)]->position();
    // In screen pixels: the pond is smaller on a smaller or upright screen.
    return std::hypot(d.x, d.y) < 40 * h.engine().canvasScale();
  }
  // Has the same 20 second limit as waitForAim. The condition runs once before each frame, so
  // tests also use it to record things while they wait.
  bool waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 64 * 20; ++i) {
      if (done()) return true;
      h.frame();
    }
    return false;
  }
  // The game's own sounds: the spoken instruction comes from its own button.
  std::vector<std::string> sounds() {
    std::vector<std::string> out;
    const nlohmann::json d = h.dump();  // kept: the loop reads into it
    // rfind with position 0 matches at the start of the string alone, so this drops clips whose
    // path begins with "frases/" and keeps the rest in the order of the dump.
    for (auto& s : d["sounds"])
      if (s["clip"].get<std::string>().rfind("frases/", 0) != 0) out.push_back(s["clip"]);
    return out;
  }
  // Gives the time of the first matching entry, or -1 if the clip was not played. Callers test the
  // sign to tell the two apart.
  double soundTime(const std::string& clip) {
    const nlohmann::json d = h.dump();
    for (auto& s : d["sounds"])
      if (s["clip"] == clip) return s["time"];
    return -1;
  }
};

// Builds the clip name of a spoken number: language 2 and n 7 give "numeros/2/translate_tts.7".
std::string number(int language, int n) {
  return "numeros/" + std::to_string(language) + "/translate_tts." + std::to_string(n);
}

TEST(FrogStart, DifficultySetsLiliesSweepAndSpokenNumbers) {
  struct Case {
    int difficulty, language;
    int lilies;
    float sweep;
  } cases[] = {{1, 1, 10, 3.5f}, {2, 2, 20, 2.0f}, {0, 3, 100, 3.0f}};
  for (auto c : cases) {
    SCOPED_TRACE("difficulty " + std::to_string(c.difficulty));
    FrogRun r(c.difficulty, c.language);
    Game1_Frog& g = r.g();
    EXPECT_EQ(g.TOTAL_NENUFARS, c.lilies);
    EXPECT_FLOAT_EQ(g.TIME_ROTATE, c.sweep);
    // The sizes are asserted, not just expected, because the loop below indexes both lists up to
    // the lily count.
    ASSERT_EQ(g.listaNenufar.size(), static_cast<size_t>(c.lilies));
    ASSERT_EQ(g.arraySonidoNumeros.size(), static_cast<size_t>(c.lilies));
    for (int i = 0; i < c.lilies; ++i) {
      const auto k = static_cast<size_t>(i);
      // Lists count from 0 and lilies from 1: entry 0 carries the label "1" and the first spoken
      // number.
      EXPECT_EQ(g.listaNenufar[k]->child(0)->text->text, std::to_string(i + 1));
      EXPECT_EQ(g.arraySonidoNumeros[k]->name(), number(c.language, i + 1));
      EXPECT_GT(g.arraySonidoNumeros[k]->length(), 0.f) << "the spoken number exists";
    }
    // Later siblings are drawn over earlier ones, so the frog has to be the last child of the
    // pond.
    EXPECT_EQ(r.frog()->siblingIndex(), static_cast<int>(g.zonaNenufar->childCount()) - 1) << "drawn above the lilies";
  }
}

TEST(FrogStart, FirstSwingTurnsMinusSeventyInHalfASweepThenSweepsBack) {
  for (int difficulty : {1, 2}) {
    FrogRun r(difficulty);
    // The first swing covers 70 degrees, half of a full 140 degree sweep, in half the time. At 3.5
    // s a sweep it passes -35 at 0.875 s and reaches -70 at 1.75 s.
    const double half = r.g().TIME_ROTATE * 0.5;
    // Steps forward until the clock reaches t; the 1e-9 stops a rounding error from costing an
    // extra frame. Time cannot go back, so the calls below must ask for rising times.
    auto rotationAt = [&](double t) {
      while (r.h.time() + 1e-9 < t) r.h.frame();
      return r.frog()->rotation();
    };
    EXPECT_NEAR(rotationAt(half * 0.5), -35.f, 0.01f);
    EXPECT_NEAR(rotationAt(half), -70.f, 0.01f);
    // The next sweep starts on the frame after the first one ends.
    EXPECT_NEAR(rotationAt(half + r.g().TIME_ROTATE * 0.5), 0.f, 1.1f) << "back through the middle";
    // A whole sweep after the first swing ended, the frog is at the far side: 3 s into the game
    // when a sweep takes 2 s.
    EXPECT_NEAR(rotationAt(half + r.g().TIME_ROTATE), 70.f, 0.01f);
  }
}

TEST(FrogLilies, EachLilyIsRadioAheadRightwardAndInsideTheWindow) {
  // The layout depends on the seed, so difficulties 1 and 2 are each tried with two of them.
  struct Case {
    int difficulty;
    uint32_t seed;
  } cases[] = {{1, 1}, {1, 7}, {2, 3}, {2, 99}, {0, 5}};
  for (auto c : cases) {
    FrogRun r(c.difficulty, 1, c.seed);
    const float radio = static_cast<float>(r.g()._radio);
    // The first lily is measured from the pond's local origin, each later one from the lily before
    // it.
    pw::Vec3 prev{0, 0, 0};
    for (const pw::ObjectRef& lily : r.g().listaNenufar) {
      pw::Vec3 p = lily->localPosition();
      // Distance alone would let a lily sit almost straight above the last one. The 30 units of x
      // keep the path going right, and the y limits keep it inside the pond's height.
      EXPECT_GT(p.x, prev.x + 30);
      EXPECT_GT(p.y, -220);
      EXPECT_LT(p.y, 220);
      EXPECT_NEAR(std::hypot(p.x - prev.x, p.y - prev.y), radio, 1e-3f);
      // The positions compared here are local ones, so they share one scale only while the lilies
      // hang directly under the pond, unscaled.
      EXPECT_EQ(lily->parent(), r.g().zonaNenufar);
      EXPECT_EQ(lily->localScale(), (pw::Vec3{1, 1, 1}));
      prev = p;
    }
  }
}

TEST(FrogJump, TwoTouchesInOneFrameStartOneJump) {
  FrogRun r;
  // The press is handled on the next frame, after the aim has swung a little further, so being
  // barely on the lily would not be enough.
  ASSERT_TRUE(r.waitUntil([&] { return r.aimedWell(); }));
  EXPECT_EQ(r.g().granotaCircle->color, (pw::Color{0, 1, 0, 1}));
  r.touch({0, 1});
  EXPECT_TRUE(r.g()._STOP_GAME);
  EXPECT_FALSE(r.circle()->activeSelf()) << "no aim while flying";
  EXPECT_EQ(r.frog()->animator->current(), "jumpok");
  r.touch({2});  // in the air: ignored
  ASSERT_TRUE(r.waitUntil([&] { return r.aiming(); }));
  // The whole list is compared: a second jump from the other finger, or from the touch in mid-air,
  // would add entries.
  EXPECT_EQ(r.sounds(), (std::vector<std::string>{"sounds/jump", number(1, 1)}));
  EXPECT_EQ(r.g().NEXT_POS, 1);
  // NEXT_POS already names the lily after this one, so the frog sits on entry NEXT_POS - 1, here
  // 0.
  EXPECT_EQ(r.frog()->position(), r.g().listaNenufar[0]->position()) << "lands on the lily's centre";
  EXPECT_EQ(r.frog()->animator->current(), "INIT");
}

// The frog lands on the middle of its lily, where the number is: the number
// rises clear of the frog while it sits there, and goes back when it leaves.
TEST(FrogJump, TheNumberOfTheLilyUnderTheFrogShowsAboveIt) {
  FrogRun r;
  auto label = [&](int lily) { return r.g().listaNenufar[static_cast<size_t>(lily)]->child(0); };
  // 85 canvas units above the frog's centre, turned into screen pixels because the world positions
  // below are in pixels too.
  const float frogTop = 85 * r.h.engine().canvasScale();
  for (int lily = 0; lily < 2; ++lily) {
    SCOPED_TRACE("lily " + std::to_string(lily + 1));
    ASSERT_TRUE(r.waitUntil([&] { return r.aimedWell(); }));
    r.touch();
    ASSERT_TRUE(r.waitUntil([&] { return r.aiming(); }));
    // Gives the number half a second to rise before it is measured.
    r.h.advance(0.5);
    pw::Vec2 corners[4];
    label(lily)->worldCorners(corners);
    // The smallest y of the four corners is the lowest point, as y grows upwards. Taking all four
    // keeps this right if the label is turned.
    const float bottom = std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    EXPECT_GT(label(lily)->worldCenter().y - r.frog()->worldCenter().y, frogTop) << "clear of the frog";
    EXPECT_GT(bottom, r.frog()->worldCenter().y) << "above it, not beside it";
    EXPECT_EQ(label(lily)->text->text, std::to_string(lily + 1));
    if (lily > 0) {
      // Local zero is the centre of its own lily, where the number rests when no frog is on it.
      EXPECT_EQ(label(lily - 1)->localPosition(), (pw::Vec3{0, 0, 0})) << "the lily left has its number back";
    }
  }
}

// An upright screen shows the whole pond, smaller: every lily can still be
// reached, and the game is won.
TEST(FrogPlay, AnUprightScreenCanBePlayedToTheWin) {
  FrogRun r(1, 1, 1, {1080, 1920});
  Game1_Frog& g = r.g();
  for (int n = 1; n <= g.TOTAL_NENUFARS; ++n) {
    SCOPED_TRACE("lily " + std::to_string(n));
    ASSERT_TRUE(r.waitUntil([&] { return r.aimedWell(); }));
    pw::SceneObject* lily = g.listaNenufar[static_cast<size_t>(g.NEXT_POS)].get();
    // Checked while aiming, after any slide has ended, because lilies further along may still be
    // off the screen.
    pw::Vec2 corners[4];
    lily->worldCorners(corners);
    for (pw::Vec2 c : corners)
      EXPECT_TRUE(c.x >= 0 && c.x <= 1080 && c.y >= 0 && c.y <= 1920) << "the lily aimed at is on screen";
    r.touch();
    // Waits for the jump tween to end and not for the next aim, since no aim follows the last
    // landing.
    ASSERT_TRUE(r.waitUntil([&] { return !pw::tweens().running(r.frog(), "MoveCircle"); }));
  }
  // The win layer opens 2 s after the last landing, so 2.5 s leaves half a second to spare.
  r.h.advance(2.5);
  EXPECT_TRUE(r.h.object(kWin)->activeSelf());
}

// Keys alone: the focus is on the frog, Enter jumps when the aim is green.
TEST(FrogPlay, KeysAlonePlayToTheWin) {
  FrogRun r;
  Game1_Frog& g = r.g();
  EXPECT_EQ(r.h.focus(), "Canvas/PondArea/Pond/Frog");
  for (const char* k : {"right", "right", "down"}) {
    r.h.key(k);
    EXPECT_NE(r.h.focus(), "Canvas/Home") << "the arrows never fall onto the house by themselves";
  }
  // The arrows may have moved the focus, and Enter goes to whatever holds it, so the test tabs
  // back to the frog before playing.
  ASSERT_TRUE(r.h.tabTo("Canvas/PondArea/Pond/Frog"));
  for (int n = 1; n <= g.TOTAL_NENUFARS; ++n) {
    SCOPED_TRACE("lily " + std::to_string(n));
    ASSERT_TRUE(r.waitUntil([&] { return r.aimedWell(); }));
    r.h.key("enter");
    ASSERT_TRUE(r.waitUntil([&] { return !pw::tweens().running(r.frog(), "MoveCircle"); }));
  }
  r.h.advance(2.5);
  EXPECT_TRUE(r.h.object(kWin)->activeSelf());
  EXPECT_FALSE(r.h.object(kLose)->activeSelf());
}

// One switch: the frog holds its aim on the next lily, so a press that
// comes late still lands; the sweep goes on after the jump.
TEST(FrogPlay, OneSwitchScanningHoldsTheAimUntilThePress) {
  FrogRun r;
  Game1_Frog& g = r.g();
  // Switched on with the scene already running, so the game has to take up the setting during
  // play.
  pw::settings().setInt(pw::kScanKey, 1);
  ASSERT_TRUE(r.waitForAim(true));
  const float angle = r.frog()->rotation();
  r.h.advance(3);  // a slow child: a whole sweep and more
  EXPECT_FLOAT_EQ(r.frog()->rotation(), angle);
  EXPECT_TRUE(g.JUMP_OK);
  for (int n = 1; n <= g.TOTAL_NENUFARS; ++n) {
    SCOPED_TRACE("lily " + std::to_string(n));
    // Pressed late, when the aim is green and scanning is on the frog.
    auto ready = [&] { return r.aiming() && g.JUMP_OK && r.h.focus() == "Canvas/PondArea/Pond/Frog"; };
    // Waited for twice on purpose: during the 0.3 s of a late press, scanning may move the focus
    // off the frog, and the key must go down when it is back.
    ASSERT_TRUE(r.waitUntil(ready));
    r.h.advance(0.3);
    ASSERT_TRUE(r.waitUntil(ready));
    r.h.key("space");
    ASSERT_TRUE(r.waitUntil([&] { return !pw::tweens().running(r.frog(), "MoveCircle"); }));
    // The last landing is left out because winning sets _YOU_LOSE too.
    EXPECT_FALSE(g._YOU_LOSE && n < g.TOTAL_NENUFARS) << "no splash";
  }
  r.h.advance(2.5);
  EXPECT_TRUE(r.h.object(kWin)->activeSelf());
}

TEST(FrogPlay, CountingEveryLilyWinsTwoSecondsAfterTheLastLanding) {
  FrogRun r;
  Game1_Frog& g = r.g();
  bool slid = false;
  for (int n = 1; n <= g.TOTAL_NENUFARS; ++n) {
    SCOPED_TRACE("lily " + std::to_string(n));
    // A slide may start and end while waiting for the aim, so it is looked for on each frame and
    // remembered in slid.
    ASSERT_TRUE(r.waitUntil([&] {
      slid = slid || pw::tweens().running(g.zonaNenufar.get(), "MoveNenufars");
      return r.aimedWell();
    }));
    r.touch();
    ASSERT_TRUE(r.waitUntil([&] { return !pw::tweens().running(r.frog(), "MoveCircle"); }));
  }
  EXPECT_TRUE(slid) << "ten lilies reach past the right limit";
  // The last number is spoken on landing, so its time in the dump marks the moment from which the
  // 2 s are counted.
  const double landed = r.soundTime(number(1, g.TOTAL_NENUFARS));
  ASSERT_GT(landed, 0);
  EXPECT_TRUE(g._YOU_LOSE && g._STOP_GAME);
  EXPECT_EQ(r.frog()->animator->current(), "INIT");
  std::vector<std::string> spoken;
  for (auto& s : r.sounds())
    if (s.rfind("numeros/", 0) == 0) spoken.push_back(s);
  std::vector<std::string> expected;
  for (int n = 1; n <= g.TOTAL_NENUFARS; ++n) expected.push_back(number(1, n));
  // Comparing the lists in order catches a number skipped, repeated or spoken out of turn.
  EXPECT_EQ(spoken, expected);

  while (r.h.time() + 1e-9 < landed + 2 - kFrame) r.h.frame();
  // The clock stands one frame before landing + 2 s. The touch takes two frames and the advance
  // one more, so the layer is looked for two frames after it is due.
  EXPECT_FALSE(r.h.object(kWin)->activeSelf());
  r.touch();  // after the end: nothing
  r.h.advance(kFrame);
  EXPECT_TRUE(r.h.object(kWin)->activeSelf());
  EXPECT_FALSE(r.h.object(kLose)->activeSelf());
  int jumps = 0;
  for (auto& s : r.sounds()) jumps += s == "sounds/jump";
  EXPECT_EQ(jumps, g.TOTAL_NENUFARS);
}

TEST(FrogSlide, PondFrogAndLiliesMoveLeftByMostOfTheRightLimit) {
  enum Trigger { PassTheLimit, Reajustar };
  for (Trigger trigger : {PassTheLimit, Reajustar}) {
    SCOPED_TRACE(trigger == PassTheLimit ? "past the limit" : "reajustar");
    FrogRun r;
    Game1_Frog& g = r.g();
    std::vector<pw::Vec3> before;
    // Entry 0 is the frog and the lilies follow in list order; the list built after the slide must
    // use the same order.
    auto snapshot = [&] {
      before.clear();
      before.push_back(r.frog()->position());
      for (auto& l : g.listaNenufar) before.push_back(l->position());
    };
    auto sliding = [&] { return pw::tweens().running(g.zonaNenufar.get(), "MoveNenufars"); };
    if (trigger == Reajustar) {
      ASSERT_TRUE(r.waitForAim(false));
      snapshot();
      r.h.call("Game", "reajustar");
    } else {
      // Jumps from lily to lily until a landing starts the slide. Which lily does it depends on
      // the layout, so the positions are taken again and again and the last set before the slide
      // is kept.
      while (!sliding()) {
        snapshot();
        ASSERT_TRUE(r.waitUntil([&] { return r.aimedWell() || sliding(); }));
        // The wait may have ended because the slide began, and then there is no aim to jump with.
        if (sliding()) break;
        r.touch();
        ASSERT_TRUE(r.waitUntil([&] {
          // Stops recording once the lilies move; a snapshot taken during the slide would make the
          // measured shift too short.
          if (!sliding()) snapshot();
          return r.aiming() || sliding();
        }));
      }
    }
    ASSERT_TRUE(sliding());
    EXPECT_TRUE(g._STOP_GAME);
    EXPECT_FALSE(r.circle()->activeSelf());
    r.touch();  // ignored while the lilies slide
    ASSERT_TRUE(r.waitUntil([&] { return !sliding(); }));
    EXPECT_TRUE(r.aiming());
    EXPECT_TRUE(r.circle()->activeSelf());
    // With the right limit at x 1000 the pond would move 850 to the left, leaving the frog room to
    // go on.
    const float shift = 0.85f * g.limitDreta->position().x;
    std::vector<pw::Vec3> after{r.frog()->position()};
    for (auto& l : g.listaNenufar) after.push_back(l->position());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_NEAR(after[i].x, before[i].x - shift, 0.05f) << i;
      EXPECT_NEAR(after[i].y, before[i].y, 0.05f) << i;
    }
    EXPECT_EQ(g.zonaNenufar->position().z, 0.f);
    // The touch made during the slide must not have become a jump into the water.
    for (auto& s : r.sounds()) EXPECT_NE(s, "sounds/splash");
  }
}

TEST(FrogLose, SplashOrLeftLimitOpenTheLoseLayerAfterThreeSeconds) {
  enum How { RedCircle, LeftLimit };
  for (How how : {RedCircle, LeftLimit}) {
    SCOPED_TRACE(how == RedCircle ? "red circle" : "left limit");
    FrogRun r;
    Game1_Frog& g = r.g();
    ASSERT_TRUE(r.waitForAim(false));
    EXPECT_EQ(g.granotaCircle->color, (pw::Color{1, 0, 0, 1}));
    double lostAt = 0;
    // Read before the press is handled: the frog has to fly to where the circle was when the
    // finger went down, not where the swing would take it.
    pw::Vec3 aim = r.circle()->position();
    pw::Vec3 start = r.frog()->position();
    if (how == RedCircle) {
      // Pressed by hand and not with touch(), which steps two frames, so that lostAt is the time
      // of the very frame that handles the press.
      pw::inputDevice().pointerDown(0, {960, 540});
      r.h.frame();
      lostAt = r.h.time();
      pw::inputDevice().pointerUp(0, {960, 540});
      EXPECT_EQ(r.frog()->animator->current(), "jumplose");
    } else {
      pw::Vec3 p = g.limitEsquerra->position();
      // Moving the limit to the right of the resting frog loses the game without a jump. The limit
      // keeps its own height.
      g.limitEsquerra->setPosition({start.x + 100.5f, p.y, 0});
      r.h.frame();
      lostAt = r.h.time();
    }
    EXPECT_TRUE(g._YOU_LOSE && g._STOP_GAME);
    EXPECT_FALSE(r.circle()->activeSelf());
    r.h.advance(1.0);
    if (how == RedCircle) {
      EXPECT_NEAR(r.frog()->position().x, aim.x, 1e-3f) << "flies to the circle";
      EXPECT_NEAR(r.frog()->position().y, aim.y, 1e-3f);
      // The flight to the water lasts one second and the splash sounds on arrival, within a frame.
      EXPECT_NEAR(r.soundTime("sounds/splash"), lostAt + 1, kFrame + 1e-9);
    } else {
      EXPECT_EQ(r.frog()->position(), start) << "no jump";
      // Negative means the clip is absent from the dump: losing at the left limit makes no splash.
      EXPECT_LT(r.soundTime("sounds/splash"), 0);
    }
    for (auto& s : r.sounds()) {
      EXPECT_NE(s, "sounds/jump");
      EXPECT_NE(s.rfind("numeros/", 0), 0u) << "no number is spoken";
    }
    while (r.h.time() + 1e-9 < lostAt + 3 - kFrame) r.h.frame();
    // One frame short of 3 s the layer is still closed; the next frame must open it.
    EXPECT_FALSE(r.h.object(kLose)->activeSelf());
    r.h.frame();
    EXPECT_TRUE(r.h.object(kLose)->activeSelf());
    EXPECT_FALSE(r.h.object(kWin)->activeSelf());
  }
}

TEST(FrogBackground, OffsetFollowsRunningTimeWrapsAndStopsWhenNotAiming) {
  FrogRun r;
  Game1_Frog& g = r.g();
  g.scrollSpeed = 1.5f;
  pw::Image* bg = g.background.get();
  bool wrapped = false;
  float last = bg->textureOffset.x;
  // 64 frames are one second, in which the offset runs 1.5 turns, enough to wrap.
  for (int i = 0; i < 64; ++i) {
    r.h.frame();
    float x = bg->textureOffset.x;
    ASSERT_GE(x, 0.f);
    ASSERT_LE(x, 1.f);
    ASSERT_EQ(bg->textureOffset.y, g.savedOffset.y);
    double u = r.h.time() * 1.5;
    // The offset is the fractional part of time times speed: at 0.75 s, 1.125 gives 0.125. It
    // comes from the clock and not from adding up steps, so no error builds up.
    ASSERT_NEAR(x, u - std::floor(u), 1e-3);
    wrapped = wrapped || x < last;
    last = x;
  }
  EXPECT_TRUE(wrapped);
  EXPECT_FLOAT_EQ(g.savedOffset.y, 0.25f) << "as the scene set it";
  // Called directly: it ends the aiming at once, so the offset read on the next line is already
  // the final one.
  g.lose();
  float frozen = bg->textureOffset.x;
  r.h.advance(0.3);
  EXPECT_EQ(bg->textureOffset.x, frozen);
}

}  // namespace

namespace {

// The frog's jump and swing are tweens on the frog whose callbacks reach into
// the game script: destroying the game's object in mid-air must end them.
TEST(FrogLifetime, DestroyingTheGameMidJumpRunsNothingAgainstIt) {
  FrogRun r;
  ASSERT_TRUE(r.waitForAim(true));
  r.touch();
  // Taken before the game is destroyed, because r.frog() goes through the script and must not be
  // called afterwards.
  pw::SceneObject* frog = r.frog();
  ASSERT_TRUE(pw::tweens().running(frog, "MoveCircle"));
  r.h.engine().destroy(r.h.object("Game"));
  r.h.advance(3);  // past the landing; AddressSanitizer fails on any call into the freed script
  EXPECT_EQ(r.h.object("Game"), nullptr);
  EXPECT_EQ(r.h.object("Canvas/PondArea/Pond/Frog"), frog) << "the frog itself stays";
  EXPECT_EQ(pw::tweens().count(), 0u) << "the jump and the swing ended with the game";
}

}  // namespace

namespace {

// The aim shows "on the lily" by a tick as well as by green, and a jump that
// will miss makes no sound as it leaves: only the splash, on arrival.
TEST(FrogAim, StateShowsByShapeAndAMissIsSilentUntilTheSplash) {
  FrogRun r;
  pw::SceneObject* tick = r.circle()->findChild("Tick");
  ASSERT_NE(tick, nullptr);
  ASSERT_TRUE(r.waitForAim(true));
  r.h.frame();
  // Compared with JUMP_OK and not with true: the extra frame that lets the tick catch up may also
  // have swung the aim off the lily.
  EXPECT_EQ(tick->activeSelf(), r.g().JUMP_OK);
  ASSERT_TRUE(r.waitForAim(false));
  r.h.frame();
  EXPECT_EQ(tick->activeSelf(), r.g().JUMP_OK);
  const size_t before = r.sounds().size();
  r.touch();
  // The touch and this half second end well before the splash, due one second after the press; the
  // further second goes past it.
  r.h.advance(0.5);
  EXPECT_EQ(r.sounds().size(), before) << "nothing plays while the frog flies to the water";
  r.h.advance(1.0);
  ASSERT_EQ(r.sounds().size(), before + 1);
  EXPECT_EQ(r.sounds().back(), r.g().soundWater->name());
}

}  // namespace
