// The driving game: when objects come, of which type and down which lane;
// what each contact does to the reserve; the spin; steering and its bounds;
// the road and the drain at different frame rates; the finish line; whole
// games to the win layer and to the lose layer; nothing drives forever; and
// scenes that lack a child the game needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "games/action/car/G9_contact_objects.h"
#include "games/action/car/Game9_Car.h"
#include "pollywick/animator.h"
#include "pollywick/api.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/ui.h"
#include "shell/GameHelper.h"
#include "tests/harness.h"

namespace {

// A sixty-fourth is a power of two, so whole numbers of frames are exact in a double and sums of
// frame times gather no rounding error.
constexpr double kFrame = 1.0 / 64.0;
const char* kLanes = "Canvas/Trafico";
const char* kSpecial = "Canvas/Especiales";

// One loaded game per instance. The constructor has already run a frame when a test begins, so the
// clock stands at one kFrame, not at 0, and times counted from start-up are offset by that much.
struct Play {
  Harness h;
  Game9_Car* game = nullptr;
  explicit Play(int dificultad, int width = 1920, int height = 1080, uint32_t seed = 1)
      : h("", options(width, height, seed)) {
    // Static, so it outlives the test that set it. It has to be set before the load, because
    // start-up derives the finish count from it.
    GameHelper::DIFICULTAD = dificultad;
    EXPECT_TRUE(h.load("Game9_Car"));
    h.frame();  // start-up
    game = h.object("Game")->script<Game9_Car>();
  }
  static HarnessOptions options(int w, int hgt, uint32_t seed) {
    HarnessOptions o;
    o.width = w;
    o.height = hgt;
    o.seed = seed;
    return o;
  }
  pw::SceneObject* car() { return h.object("Canvas/Car"); }
  float fill() const { return game->progress->fillAmount; }
  // The bar's fillAmount is the reserve itself, not a picture of it. Tests write 1 here again and
  // again to keep a game from ending while they watch something else.
  void setFill(float f) { game->progress->fillAmount = f; }
  // The car passes through everything: for tests about the road itself.
  void ghost() { car()->collider->enabled = false; }
  bool won() { return h.object("Canvas/WinLayer")->activeSelf(); }
  bool lost() { return h.object("Canvas/LoseLayer")->activeSelf(); }
  // The lane markers are the first six children of the zone and spawned objects are appended after
  // them, so a child index from 0 to 5 is also a lane number.
  float laneX(int lane) { return h.object(kLanes)->child(static_cast<size_t>(lane))->position().x; }
  // An object of a type put right on the car, as if it had driven into it.
  pw::ObjectRef drop(int type) {
    // Builds what the game itself spawns: a copy named after its type, with the look of that name
    // switched on. Nothing is touched yet; the contact is reported by a later physics step, so
    // callers must run frames before they check its effect.
    pw::ObjectRef o = pw::instantiate(game->prefabObject, game->zona_crear_superior, car()->position());
    o->setName(std::to_string(type));
    o->findChild(std::to_string(type))->setActive(true);
    return o;
  }
  int sounds(const std::string& clip) {
    int n = 0;
    const nlohmann::json played = h.dump()["sounds"];  // a copy: the dump is a temporary
    for (auto& s : played) n += s["clip"] == clip;
    return n;
  }
  // Objects on the road, in both zones, not counting the lane markers.
  std::vector<pw::SceneObject*> traffic() {
    // Holds raw pointers, good only until a frame destroys the objects. Objects already hit are
    // still listed, since a contact only makes them inactive; callers that care must check
    // activeSelf().
    std::vector<pw::SceneObject*> out;
    for (const char* zone : {kLanes, kSpecial})
      for (auto& c : h.object(zone)->children())
        if (!c->destroyed() && c->name().rfind("Carril", 0) != 0) out.push_back(c.get());
    return out;
  }
};

int sceneObjects(pw::SceneObject& root) {
  int n = 0;
  pw::forEachObject(root, [&](pw::SceneObject&) { ++n; });
  return n;
}

TEST(Car, StartUpSetsBoundsSpeedAndTheFinishCountFromTheScreenAndDifficulty) {
  // The finish count is 30 on difficulty 1 and 50 on the others tried. The road speed follows the
  // height and not the width: 1920x1080 gives 4, while the same screen turned to 1080x1920 gives
  // 7.
  struct Case {
    int dificultad, w, h;
    int countToWin;
    float velocity;
  } cases[] = {{1, 1920, 1080, 30, 4}, {2, 1920, 1080, 50, 4}, {0, 1280, 720, 50, 2},
               {3, 1024, 768, 50, 2},  {2, 1080, 1920, 50, 7}, {1, 1000, 539, 30, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dificultad) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    Play p(c.dificultad, c.w, c.h);
    EXPECT_EQ(p.game->COUNT_TO_WIN, c.countToWin);
    EXPECT_FLOAT_EQ(p.game->velocity, c.velocity);
    EXPECT_FLOAT_EQ(p.game->limit_esquerra, c.w * 0.1f);
    EXPECT_FLOAT_EQ(p.game->limit_dreta, c.w * 0.9f);
    const auto& log = pw::log().debugLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "Screen height: " + std::to_string(c.h)), log.end());
    EXPECT_EQ(p.sounds("sounds/car_start"), 1);
    EXPECT_EQ(p.h.object("Canvas/Top/Distance/Text")->text->text, "0m");
  }
}

TEST(Car, TheHintGoesAfterFourSeconds) {
  Play p(1);
  // Start-up ran at one kFrame, so the hint is due at 4 s + kFrame. This stops at 4 s - kFrame,
  // two frames early, and the next advance lands on the due time.
  p.h.advance(4 - 2 * kFrame);
  EXPECT_TRUE(p.h.object("Canvas/Car/INIT")->activeSelf());
  p.h.advance(2 * kFrame);
  EXPECT_FALSE(p.h.object("Canvas/Car/INIT")->activeSelf());
}

// Every object of a hard game, watched from its creation to its removal.
TEST(Car, ObjectsComeOnTimeWithTheirTypesLanesAndCrossingTimes) {
  Play p(2);
  p.ghost();
  // Out of reach for 75 s of traffic, so no finish line is sent. Refilling the reserve on each
  // turn of the loop rules out the other ending.
  p.game->COUNT_TO_WIN = 1000;  // keep it coming
  struct Seen {
    double bornAt;
    std::string type;
    int lane;
    bool special;
    float scaleY;
    pw::ObjectRef ref;
    double goneAt = -1;
  };
  std::vector<Seen> seen;
  int lastLeft = -1, lastRight = -1;
  while (p.h.time() < 75) {
    p.setFill(1);
    int before = p.game->COUNT;
    p.h.frame();
    // A reference turns false once its object is destroyed, so the first frame that finds it false
    // gives the time of removal. A goneAt of -1 marks an object still on the road.
    for (Seen& s : seen)
      if (s.goneAt < 0 && !s.ref) s.goneAt = p.h.time();
    if (p.game->COUNT == before) continue;
    ASSERT_EQ(p.game->COUNT, before + 1) << "one at a time";
    const int n = p.game->COUNT;
    const bool special = n % 5 == 0 || n % 7 == 0;
    pw::SceneObject* zone = p.h.object(special ? kSpecial : kLanes);
    // New objects are appended, so the last child is the one just created. Special ones hang in
    // the other zone but still use the x of a lane marker, which is why the search below works for
    // both.
    pw::SceneObject* o = zone->child(zone->childCount() - 1);
    int lane = -1;
    for (int l = 0; l < 6; ++l)
      if (std::fabs(o->position().x - p.laneX(l)) < 0.5f) lane = l;
    seen.push_back({p.h.time(), o->name(), lane, special, o->localScale().y, o});
    EXPECT_EQ(p.h.object("Canvas/Top/Distance/Text")->text->text, std::to_string(n * 10) + "m");

    SCOPED_TRACE("object " + std::to_string(n));
    // The order matters where both rules apply: 35 divides by 5 and by 7, and it must come as type
    // 7, not 6.
    if (n % 5 == 0)
      EXPECT_EQ(o->name(), "7");
    else if (n % 7 == 0)
      EXPECT_EQ(o->name(), "6");
    else
      EXPECT_TRUE(o->name() >= "1" && o->name() <= "5" && o->name().size() == 1) << o->name();
    EXPECT_TRUE(o->findChild(o->name())->activeSelf());
    int looks = 0;
    for (auto& c : o->children()) looks += c->activeSelf();
    EXPECT_EQ(looks, 1);
    // Every third object, starting with the first, takes the right lanes.
    if ((n - 1) % 3 == 0) {
      EXPECT_GE(lane, 3);
      EXPECT_NE(lane, lastRight);
      lastRight = lane;
    } else {
      EXPECT_GE(lane, 0);
      EXPECT_LE(lane, 2);
      EXPECT_NE(lane, lastLeft);
      lastLeft = lane;
    }
    EXPECT_FLOAT_EQ(o->localScale().y, !special && lane >= 3 ? -1.f : 1.f) << "the right lanes are drawn upside down";
    // Born at the spawn height; its tween has run for this frame already.
    EXPECT_NEAR(o->position().y, p.h.object(kLanes)->position().y, 1.4 * 1080 / 4 * kFrame + 0.01);
  }
  // By 75 s 66 objects are due: the 30th at 39.27 s, the 31st a frame later, and from the 32nd at
  // 40.27 s one each second. Sixty leaves some slack and still covers the change of pace.
  ASSERT_GE(seen.size(), 60u);
  // 3 s after start-up (the first frame), then every 1.25 s up to the 30th,
  // then at once (the next frame) and every second from the 30th.
  for (size_t i = 0; i < seen.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    const double t30 = kFrame + 3 + 1.25 * 29;
    double expected = n <= 30 ? kFrame + 3 + 1.25 * (n - 1) : n == 31 ? t30 + kFrame : t30 + (n - 31);
    EXPECT_NEAR(seen[i].bornAt, expected, kFrame / 2) << "object " << n;
  }
  for (size_t i = 0; i < seen.size(); ++i) {
    const Seen& s = seen[i];
    if (s.goneAt < 0) continue;  // still on the road at the end
    SCOPED_TRACE("object " + std::to_string(i + 1));
    double life = s.goneAt - s.bornAt;
    // The zone is tested before the lane because special objects use the right lanes too: number 7
    // is special and goes right, yet it must take 7.9 s and not 14 or more.
    if (s.special)
      EXPECT_NEAR(life, 7.9, 2 * kFrame);
    else if (s.lane >= 3)
      EXPECT_TRUE(life > 14 - kFrame && life < 15 + 2 * kFrame) << life;
    else
      EXPECT_TRUE(life > 4 - kFrame && life < 6 + 2 * kFrame) << life;
  }
}

TEST(Car, ObjectsCrossFromTheSpawnHeightToOneAndAHalfScreensLower) {
  Play p(1, 1280, 720);
  p.ghost();
  // Added to the start-up frame this reaches kFrame + 3 s, the moment the first object is due, so
  // exactly one is on the road.
  p.h.advance(3);
  std::vector<pw::SceneObject*> t = p.traffic();
  ASSERT_EQ(t.size(), 1u);
  pw::SceneObject* o = t[0];
  const float start = p.h.object(kLanes)->position().y;
  const float laneX = p.laneX(p.game->posSalidaAnteriorRight);
  float lastY = o->position().y;
  pw::ObjectRef ref(o);
  while (ref) {
    // Read before each frame, because after the frame that destroys the object its position can no
    // longer be asked for.
    lastY = o->position().y;
    EXPECT_NEAR(o->position().x, laneX, 1e-3) << "straight down its lane";
    p.h.frame();
  }
  EXPECT_NEAR(lastY, start - 1.4f * 720, 15) << "gone at the end of its way";
}

TEST(Car, EachContactActsOnTheReserveWithItsSound) {
  // Types 1, 3 and 5 cost 0.1 and type 6 gives 0.2, held at a full bar: 0.9 + 0.2 would be 1.1 and
  // becomes 1. Type 7 leaves the reserve alone and sets STOP_GAME instead.
  struct Case {
    int type;
    float before, after;
    const char* sound;
  } cases[] = {
      {1, 0.5f, 0.4f, "sounds/car_bump"}, {3, 0.5f, 0.4f, "sounds/car_bump"}, {5, 0.15f, 0.05f, "sounds/car_bump"},
      {6, 0.5f, 0.7f, "sounds/honk"},     {6, 0.9f, 1.f, "sounds/honk"},      {7, 0.5f, 0.5f, "sounds/car_spin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " at " + std::to_string(c.before));
    Play p(1);
    p.h.advance(1);  // long enough for the car to rest
    p.setFill(c.before);
    pw::ObjectRef o = p.drop(c.type);
    // Within one physics step: the drain of that step is in the figure.
    p.h.frame();
    p.h.frame();
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->activeSelf()) << "taken off the road, not destroyed";
    // Two frames last 0.031 s and a physics step 0.02 s, so at most two steps of drain can be
    // mixed into the figure.
    EXPECT_NEAR(p.fill(), c.after, 2 * Game9_Car::kDrainPerStep + 1e-5f);
    for (const char* s : {"sounds/car_bump", "sounds/honk", "sounds/car_spin"})
      EXPECT_EQ(p.sounds(s), std::string(s) == c.sound ? 1 : 0) << s;
    EXPECT_EQ(p.game->STOP_GAME, c.type == 7);
    EXPECT_FALSE(p.game->FINISH_GAME);
  }
}

TEST(Car, AContactOnAnEmptyReserveChangesNothing) {
  for (int type : {1, 5, 6, 7}) {
    SCOPED_TRACE(type);
    Play p(1);
    // No frame may run between this and the direct call below: a physics step that finds the
    // reserve at 0 ends the game, and the test would then be about a finished game.
    p.setFill(0);
    pw::ObjectRef o = p.drop(type);
    // Straight from the car's collider, before the physics step ends the game.
    p.car()->script<G9_contact_objects>()->onTriggerEnter2D(*o);
    EXPECT_EQ(p.fill(), 0.f);
    EXPECT_FALSE(p.game->STOP_GAME) << "no spin either";
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(p.h.dump()["sounds"].size(), 1u) << "only the start";
  }
}

TEST(Car, AnEmptyReserveLosesAtTheNextPhysicsStepAndNothingUndoesIt) {
  Play p(1);
  p.h.advance(1);
  // Less than one crash costs: 0.05 - 0.1 would be -0.05, so this also shows that the bar is held
  // at 0.
  p.setFill(0.05f);
  p.drop(4);
  p.h.advance(2 * kFrame);
  EXPECT_EQ(p.fill(), 0.f) << "the crash empties it and it stops at 0";
  EXPECT_TRUE(p.game->FINISH_GAME);
  EXPECT_TRUE(p.game->STOP_GAME);
  EXPECT_EQ(p.sounds("sounds/car_bump"), 2) << "the crash and the loss";

  // A bonus after the end is ignored: the bar stays empty.
  p.drop(6);
  p.h.advance(2 * kFrame);
  EXPECT_EQ(p.fill(), 0.f);
  EXPECT_EQ(p.sounds("sounds/honk"), 0);
  p.game->tocadoObjeto(6);
  EXPECT_EQ(p.fill(), 0.f);

  // Since the crash was placed four frames have run, so this ends at 3 s - 2 frames after it, too
  // early for the layer. The four frames that follow end at 3 s + 2 frames, which covers an end
  // that came up to two frames after the drop.
  p.h.advance(3 - 6 * kFrame);
  EXPECT_FALSE(p.lost()) << "three seconds after the end";
  p.h.advance(4 * kFrame);
  EXPECT_TRUE(p.lost());
  EXPECT_FALSE(p.won());
  EXPECT_EQ(p.sounds("sounds/lose"), 1);
}

TEST(Car, ASpinStopsSteeringAndTrafficForTwoSecondsFromTheFirstSwirl) {
  Play p(1);
  p.h.advance(2);
  const float x0 = p.car()->position().x;
  p.drop(7);
  while (!p.game->STOP_GAME) p.h.frame();
  const double spinAt = p.h.time();
  EXPECT_EQ(p.car()->animator->current(), "Colision");

  pw::inputDevice().setTiltOverride(0.5f);
  pw::inputDevice().keyDown(pw::Key::Right);
  p.h.advance(1);
  p.drop(7);  // a second swirl one second in
  p.h.advance(3 * kFrame);
  EXPECT_EQ(p.car()->animator->current(), "Colision");
  EXPECT_FLOAT_EQ(p.car()->position().x, x0) << "no steering while spinning";

  // Counts from the first swirl and subtracts the time already spent. Had the second swirl
  // restarted the spin, STOP_GAME would still be set a second after the check below.
  p.h.advance(spinAt + 2 - kFrame - p.h.time());
  EXPECT_TRUE(p.game->STOP_GAME);
  EXPECT_EQ(p.game->COUNT, 0) << "the first object, due at 3 s, did not come";
  p.h.frame();
  EXPECT_FALSE(p.game->STOP_GAME) << "two seconds after the first swirl";
  // The spin ended during the last frame; one more is needed for the car to answer the tilt.
  p.h.frame();
  EXPECT_GT(p.car()->position().x, x0) << "steering again";
  p.h.advance(1.5);
  EXPECT_GE(p.game->COUNT, 1) << "traffic again";
  pw::inputDevice().setTiltOverride(0);
}

TEST(Car, SteeringFollowsTheTiltAndTheArrowsWithinTheBand) {
  // A tilt of 1 is 20 pixels a frame: 0.5 * 20 * 10 frames = 100. A key press is 50 once, however
  // many frames follow, and adds to the tilt: -0.5 * 20 + 50 = 40. A tilt of 0.05 moves the car
  // but leaves its animation at INIT.
  struct Case {
    float tilt;
    const char* key;  // pressed on the first frame
    int frames;
    float dx;  // from the start, before the bounds
    const char* state;
  } cases[] = {
      {0.5f, nullptr, 10, 100, "Right"}, {-0.25f, nullptr, 8, -40, "Left"}, {0.05f, nullptr, 10, 10, "INIT"},
      {0, "left", 1, -50, "INIT"},       {0, "right", 1, 50, "INIT"},       {0, "right", 5, 50, "INIT"},
      {-0.5f, "right", 1, 40, "Left"},   {3, nullptr, 30, 1e4f, "Right"},   {-3, nullptr, 30, -1e4f, "Left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tilt) + (c.key ? std::string(" ") + c.key : ""));
    Play p(1);
    const float x0 = p.car()->position().x;
    pw::inputDevice().setTiltOverride(c.tilt);
    if (c.key) pw::inputDevice().keyDown(std::string(c.key) == "left" ? pw::Key::Left : pw::Key::Right);
    for (int i = 0; i < c.frames; ++i) p.h.frame();
    const float x = std::clamp(x0 + c.dx, 1920 * 0.1f, 1920 * 0.9f);
    EXPECT_NEAR(p.car()->position().x, x, 1e-2);
    EXPECT_EQ(p.car()->animator->current(), c.state);
    // The override belongs to the input device and not to Play, so it is levelled by hand before
    // the next case.
    pw::inputDevice().setTiltOverride(0);
  }
}

// F11, a resized window or a turned tablet mid-game: the band the car keeps
// to is that of the screen it is on now.
TEST(Car, TheSteeringBandFollowsAResizedScreen) {
  Play p(1);
  for (int w : {1280, 2560, 1080}) {
    SCOPED_TRACE(w);
    ASSERT_TRUE(p.h.resize(w, w == 1080 ? 1920 : w * 9 / 16));
    for (float tilt : {3.f, -3.f}) {
      pw::inputDevice().setTiltOverride(tilt);
      // Tilt 3 is 60 pixels a frame, 2400 in 40 frames. The widest band, 0.8 * 2560 = 2048, can
      // therefore be crossed from one bound to the other.
      for (int i = 0; i < 40; ++i) p.h.frame();
      EXPECT_NEAR(p.car()->position().x, tilt > 0 ? w * 0.9f : w * 0.1f, 1e-2);
    }
  }
  pw::inputDevice().setTiltOverride(0);
}

// The road and the drain go by physics steps: the same at 30 and 120 frames
// a second. Steering goes by frames: four times as far at 120.
TEST(Car, RoadAndDrainKeepTimeAtAnyFrameRateSteeringDoesNot) {
  struct Run {
    float fill, y1, y2, carX;
  };
  auto run = [](float dt) {
    Play p(1);
    p.ghost();
    // Rounded, not cut off: 1/30 and 1/120 are not exact as floats, and a quotient just under 300
    // or 1200 would lose a frame.
    const int frames = static_cast<int>(std::lround(10 / dt));
    float carX = 0;
    pw::inputDevice().setTiltOverride(0.05f);  // one pixel a frame
    for (int i = 0; i < frames; ++i) {
      if (i == frames / 10) {
        carX = p.car()->position().x;
        pw::inputDevice().setTiltOverride(0);
      }
      p.h.engine().step(dt);
    }
    return Run{p.fill(), p.game->background1->position().y, p.game->background2->position().y, carX};
  };
  const Run slow = run(1 / 30.f), fast = run(1 / 120.f);
  // Ten seconds are 500 steps: 0.25 drained, 2000 pixels scrolled.
  EXPECT_NEAR(slow.fill, 1 - 0.0005f * (500 + 1), 0.0006f);
  EXPECT_NEAR(fast.fill, slow.fill, 0.0006f);
  EXPECT_NEAR(fast.y1, slow.y1, 4.01f);
  EXPECT_NEAR(fast.y2, slow.y2, 4.01f);
  const float x0 = 1920 * 0.565f;
  EXPECT_NEAR(slow.carX - x0, 30, 1.01f) << "a second at 30 frames";
  EXPECT_NEAR(fast.carX - x0, 120, 1.01f) << "a second at 120 frames";
}

TEST(Car, TheTwoRoadPiecesLeapfrogOneScreenApart) {
  Play p(1, 1280, 720);
  p.ghost();
  pw::SceneObject* a = p.game->background1.get();
  pw::SceneObject* b = p.game->background2.get();
  EXPECT_FLOAT_EQ(a->position().y, 360);
  EXPECT_FLOAT_EQ(b->position().y, 1080);
  int leaps = 0;
  float lastA = a->position().y;
  for (int i = 0; i < 64 * 12; ++i) {
    p.setFill(1);
    p.h.frame();
    EXPECT_NEAR(std::fabs(a->position().y - b->position().y), 720, 0.01) << "no gap, no overlap";
    // A piece leaps once its centre is half a screen below the bottom edge, that is, when it is
    // out of view. The 2 is one step of scrolling at this height, by which it may overshoot.
    EXPECT_GE(std::min(a->position().y, b->position().y), -360 - 2) << "never lower than half a screen below";
    // Pieces only move down between leaps, so a higher position than in the last frame is a leap.
    if (a->position().y > lastA) {
      ++leaps;
      EXPECT_NEAR(a->position().y, b->position().y + 720, 0.01);
    }
    lastA = a->position().y;
  }
  // 12 s at 100 pixels a second: each piece leaps about every 14.4 s.
  EXPECT_EQ(leaps, 1);
}

TEST(Car, TheFinishLineWinsOnlyOnceItHasPassed) {
  for (bool emptyOnTheWay : {false, true}) {
    SCOPED_TRACE(emptyOnTheWay ? "the reserve runs out first" : "the reserve lasts");
    Play p(1);
    p.ghost();
    pw::SceneObject* meta = p.h.object("Canvas/META");
    const float y0 = meta->position().y;
    while (p.game->COUNT < 30) {
      p.setFill(1);
      p.h.frame();
    }
    ASSERT_TRUE(pw::tweens().running(meta, "MoveObject0")) << "sent with the 30th object on easy";
    const double sentAt = p.h.time();
    p.h.advance(3);
    // Less than one step drains (0.0005), so the next physics step empties the reserve while the
    // finish line is halfway down.
    if (emptyOnTheWay) p.setFill(0.0004f);
    p.h.advance(sentAt + 6.3 - p.h.time() - kFrame);
    EXPECT_EQ(p.game->FINISH_GAME, emptyOnTheWay);
    EXPECT_GT(meta->position().y, y0 - 1080);
    const float stoppedAt = meta->position().y;
    p.h.advance(2 * kFrame);
    EXPECT_TRUE(p.game->FINISH_GAME);
    if (emptyOnTheWay) {
      // Compared exactly: losing must stop the line's tween, and a tween still running would have
      // moved it in these two frames.
      EXPECT_EQ(meta->position().y, stoppedAt) << "stopped where it was";
    } else {
      EXPECT_NEAR(meta->position().y, y0 - 1080, 1e-2) << "one screen lower";
      EXPECT_EQ(p.car()->animator->current(), "Lose");
      EXPECT_EQ(p.sounds("sounds/car_finish"), 1);
    }
    for (pw::SceneObject* o : p.traffic()) EXPECT_FALSE(o->activeSelf()) << "the traffic is gone";
    EXPECT_FALSE(p.h.object("Canvas/Trafico/Carril0")->activeSelf());
    const int created = p.game->COUNT;
    p.h.advance(3);
    EXPECT_EQ(p.won(), !emptyOnTheWay);
    EXPECT_EQ(p.lost(), emptyOnTheWay);
    EXPECT_EQ(p.game->COUNT, created) << "nothing new after the end";
  }
}

// Steers like a careful child: towards fuel, away from cars and swirls.
struct Autopilot {
  Play& p;
  // The x of the lane to be in: fuel ahead, and no car or swirl.
  float lane() {
    const pw::Vec3 c = p.car()->position();
    float best = c.x, bestScore = -1e9f;
    for (int lane = 0; lane < 6; ++lane) {
      const float x = p.laneX(lane);
      // Distance only breaks ties: the full width of 1920 costs less than 2 points, so fuel (10)
      // is worth any drive, and between equal lanes the nearer one wins.
      float score = -std::fabs(x - c.x) * 0.001f;
      for (pw::SceneObject* o : p.traffic()) {
        if (!o->activeSelf() || std::fabs(o->position().x - x) > 10) continue;
        const float ahead = o->position().y - c.y;
        if (ahead < -200 || ahead > 700) continue;
        // One car outweighs fuel in the same lane: 10 - 100 = -90, worse than an empty lane.
        score += o->name() == "6" ? 10.f : -100.f;
      }
      if (score > bestScore) {
        bestScore = score;
        best = x;
      }
    }
    return best;
  }
  void frame() {
    // Full tilt moves 20 pixels a frame, so dividing by 20 makes the last move exactly the
    // distance left, and the car settles on the lane without swinging around it.
    pw::inputDevice().setTiltOverride(std::clamp((lane() - p.car()->position().x) / 20.f, -1.f, 1.f));
    p.h.frame();
  }
};

TEST(Car, AWholeGameDrivenWellWinsAndTheWinLayerComesThreeSecondsLater) {
  for (int dificultad : {1, 2}) {
    SCOPED_TRACE(dificultad);
    Play p(dificultad, 1920, 1080, 7);
    Autopilot pilot{p};
    double finishedAt = -1;
    while (p.h.time() < 90 && !p.won()) {
      pilot.frame();
      if (finishedAt < 0 && p.game->FINISH_GAME) finishedAt = p.h.time();
    }
    pw::inputDevice().setTiltOverride(0);
    ASSERT_TRUE(p.won()) << "fill " << p.fill() << " count " << p.game->COUNT;
    EXPECT_FALSE(p.lost());
    EXPECT_GT(p.sounds("sounds/honk"), 0) << "fuel was picked up";
    // Traffic goes on while the finish line rolls down its 6.3 s.
    EXPECT_GE(p.game->COUNT, p.game->COUNT_TO_WIN + 5);
    EXPECT_NEAR(p.h.time() - finishedAt, 3, 2 * kFrame);
    EXPECT_EQ(p.h.object("Canvas/Top/Distance/Text")->text->text, std::to_string(p.game->COUNT * 10) + "m");
    EXPECT_EQ(p.car()->animator->current(), "Lose");
  }
}

// The same careful child on the arrow keys, held while the car must move.
TEST(Car, DrivenWithTheArrowKeysToTheWin) {
  Play p(1, 1920, 1080, 7);
  Autopilot pilot{p};
  std::string held;
  while (p.h.time() < 90 && !p.won()) {
    const float best = pilot.lane(), x = p.car()->position().x;
    // The 25 pixels on either side fit a key press of 50: from 26 off, one press ends 24 off on
    // the other side, inside the band, so the car does not hop to and fro.
    const std::string want = best < x - 25 ? "left" : best > x + 25 ? "right" : "";
    if (want != held) {
      // The old key is let go before the new one goes down, so the two arrows are not held
      // together.
      if (!held.empty()) p.h.keyUp(held);
      if (!want.empty()) p.h.keyDown(want);
      held = want;
    }
    p.h.frame();
  }
  EXPECT_TRUE(p.won()) << "fill " << p.fill();
  if (!held.empty()) p.h.keyUp(held);
  p.h.advance(5.1);
  EXPECT_EQ(p.h.focus(), "Canvas/WinLayer/Menu/Continue");
}

TEST(Car, AGameLeftAloneRunsOutOfFuelAndLoses) {
  Play p(1, 1920, 1080, 3);
  double endedAt = -1;
  while (p.h.time() < 60 && !p.lost()) {
    p.h.frame();
    if (endedAt < 0 && p.game->FINISH_GAME) endedAt = p.h.time();
  }
  ASSERT_TRUE(p.lost());
  EXPECT_FALSE(p.won());
  EXPECT_EQ(p.fill(), 0.f);
  // 1 / 0.0005 = 2000 steps of 0.02 s, or 40 s. Fuel could stretch this, but a car that is never
  // steered is expected to lose more by crashes than it gains.
  EXPECT_LE(endedAt, 40 + 3 * kFrame) << "a full reserve lasts 2000 steps at most";
  EXPECT_NEAR(p.h.time() - endedAt, 3, 2 * kFrame);
  // The loss itself plays this sound once, so it takes two to prove a real crash.
  EXPECT_GT(p.sounds("sounds/car_bump"), 1) << "crashes on the way";
  p.h.advance(10);
  EXPECT_FALSE(p.won());
}

TEST(Car, NothingDrivesForeverObjectsAreDestroyedAndTheCountStaysBounded) {
  Play p(2, 1920, 1080, 11);
  p.game->COUNT_TO_WIN = 100000;  // five minutes of traffic
  pw::SceneObject& root = p.h.engine().root();
  const int atStart = sceneObjects(root);
  int most = 0;
  size_t mostTweens = 0;
  for (int second = 0; second < 300; ++second) {
    p.setFill(1);
    p.h.advance(1);
    most = std::max(most, sceneObjects(root) - atStart);
    mostTweens = std::max(mostTweens, pw::tweens().count());
  }
  EXPECT_GT(p.game->COUNT, 250);
  // An object lives 15 s at most and one comes each second; each has 7 looks.
  EXPECT_LE(most, 17 * 8 + 8);
  EXPECT_LE(mostTweens, 17u + 10u);
  p.game->stopGame(true);
  // One second longer than the slowest crossing, so even an object created just before the stop
  // has reached its end.
  p.h.advance(16);
  EXPECT_TRUE(p.traffic().empty()) << "every object destroyed once its way ends";
  EXPECT_EQ(p.h.object(kLanes)->childCount(), 6u) << "only the lane markers";
}

TEST(Car, ASceneWhoseTemplatesLackAChildTheGameNeedsFailsToLoad) {
  struct Case {
    const char* scene;
    const char* field;
    const char* child;
  } cases[] = {{"TestSceneCarNoFourthLook", "prefabObject", "has no child \"4\""},
               {"TestSceneCarNoSixthLane", "zona_crear_superior", "has no child \"Carril5\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    // A bare harness, since Play expects its load to succeed and then looks up the Game object.
    Harness h;
    std::string error;
    ASSERT_FALSE(h.engine().loadScene(c.scene, &error));
    // The message must let a scene's editor find the spot, so the scene, the object, the field and
    // the lacking child are each looked for on their own.
    EXPECT_NE(error.find(c.scene), std::string::npos) << error;
    EXPECT_NE(error.find("\"Game\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
    EXPECT_NE(error.find(c.child), std::string::npos) << error;
  }
}

}  // namespace
