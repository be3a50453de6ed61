// Waiting while nothing changes: when the loop may skip drawing and sleep,
// until when, what keeps it awake, and the clock after a wait.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/runner/engine.h"
#include "engine/scene/scene.h"
#include "pollywick/animator.h"
#include "pollywick/body.h"
#include "pollywick/clock.h"
#include "pollywick/object.h"
#include "pollywick/particles.h"
#include "pollywick/paths.h"
#include "pollywick/platform.h"
#include "pollywick/script.h"
#include "pollywick/ui.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace {

// Checks the answer the loop gets after each rendered frame: 0 to go on at once, a number of real
// seconds it may sleep, or infinity when only input can change anything. Most tests let a scene of
// one square settle, start something, and watch the answer over the next frames; the last ones ask
// it of shipped scenes. The order is fixed: step, render, then ask, since a frame that was drawn
// calls for one more before the loop may rest.
constexpr double kForever = std::numeric_limits<double>::infinity();
// The length of one harness frame, taken off expected waits because a frame has already passed
// when they are read.
constexpr double kStep = 1.0 / 64;

struct Sleeper : pw::Script {
  int pings = 0;
  // Stays at -1 until the first ping, a value no game time has.
  double pingedAt = -1;
  void ping() {
    ++pings;
    pingedAt = pw::gameTime().time;
  }
  pw::Routine nap(float t) {
    co_await pw::seconds(t);
    ping();
  }
  // Never ends by itself; it asks for the next frame each time, so the loop can't sleep until it
  // is stopped.
  pw::Routine poll(float) {
    for (;;) co_await pw::next_frame();
  }
};
const bool sleeperRegistered = pw::ScriptClass<Sleeper>("IdleSleeper")
                                   .method("ping", &Sleeper::ping)
                                   .routine("nap", &Sleeper::nap)
                                   .routine("poll", &Sleeper::poll);

// Counts fixed steps. Its mere presence on an active object also keeps frames coming, which one of
// the cases below relies on.
struct Stepper : pw::Script {
  int steps = 0;
  void fixedUpdate() override { ++steps; }
};
const bool stepperRegistered = pw::ScriptClass<Stepper>("IdleStepper");

// A scene of one coloured square with a script that can wait.
struct Still {
  // The members below are built from this one in turn, the engine from the harness and the object
  // from the engine's root, so their order matters.
  Harness h;
  pw::Engine& e = h.engine();
  pw::SceneObject* obj = testutil::addObject(e.root(), "Thing");
  Sleeper* sleeper = nullptr;

  Still() {
    obj->setSize({100, 100});
    pw::SceneTree::make(obj->image);
    obj->image->color = {0.2f, 0.5f, 0.9f, 1};
    sleeper = testutil::addScript<Sleeper>(*obj, "IdleSleeper");
    testutil::wake(*obj);
  }
  // One frame as the window loop runs it: a step, a render, then the question.
  double frame() {
    h.frame();
    e.render();
    return e.idleSeconds();
  }
  // Returns the answer of the fourth frame. The first may draw a change and the second finds none,
  // so the others are slack for whatever takes a little longer.
  double settle() {
    double wait = 0;
    for (int i = 0; i < 4; ++i) wait = frame();
    return wait;
  }
};

TEST(Idle, AStillScreenWaitsForInputAfterOneMoreFrame) {
  Still t;
  auto& h = t.h;
  auto& e = t.e;
  h.frame();
  EXPECT_TRUE(e.render()) << "the first frame is drawn and presented";
  EXPECT_EQ(e.idleSeconds(), 0) << "a changed frame is followed by one more";
  h.frame();
  EXPECT_FALSE(e.render()) << "nothing changed: nothing drawn or presented";
  EXPECT_EQ(e.idleSeconds(), kForever);

  // One change costs two frames: the first draws it and answers 0, the second finds nothing new
  // and answers forever.
  t.obj->setLocalPosition({40, 0, 0});
  EXPECT_EQ(t.frame(), 0) << "a moved object is drawn";
  EXPECT_EQ(t.frame(), kForever);
  // Makes the next render present although nothing in the scene has changed.
  e.presentAgain();
  h.frame();
  EXPECT_TRUE(e.render()) << "an exposed window gets its frame again";
}

// The wait is in real seconds while timers run on game time. At half speed a call due in 1 s comes
// after 2, and with time stopped it never comes, so only input can wake the loop. Of two timers, 1
// s and 3 s, the nearer one counts.
TEST(Idle, ScheduledWorkSetsWhenToWakeInRealTime) {
  struct Case {
    const char* what;
    float timeScale;
    std::function<void(Sleeper&)> start;
    double wait;  // from the frame after the start
  } cases[] = {
      {"delayed call", 1, [](Sleeper& s) { s.invoke("ping", 2.f); }, 2 - kStep},
      {"repeating call", 1, [](Sleeper& s) { s.invokeRepeating("ping", 0.5f, 0.25f); }, 0.5 - kStep},
      {"timed routine", 1, [](Sleeper& s) { s.startCoroutine("nap", 1.5f); }, 1.5 - kStep},
      {"the earliest of two", 1,
       [](Sleeper& s) {
         s.invoke("ping", 3.f);
         s.startCoroutine("nap", 1.f);
       },
       1 - kStep},
      {"half speed", 0.5f, [](Sleeper& s) { s.invoke("ping", 1.f); }, 2 - kStep},
      {"time stopped", 0, [](Sleeper& s) { s.invoke("ping", 1.f); }, kForever},
  };
  for (const auto& c : cases) {
    Still t;
    t.settle();
    pw::gameTime().timeScale = c.timeScale;
    c.start(*t.sleeper);
    // This frame uses up 1/64 s of the delay, so a call due in 2 s leaves a wait of 1.984375.
    const double wait = t.frame();
    // Infinity needs an exact comparison: the difference of two infinities is not a number, and a
    // check with a tolerance would fail on it.
    if (c.wait == kForever)
      EXPECT_EQ(wait, kForever) << c.what;
    else
      EXPECT_NEAR(wait, c.wait, 1e-6) << c.what;
  }
}

// Things that end by themselves give the time they take and no stop function; the others run until
// the case stops them. The tween's setter does nothing, which shows that a running tween counts
// even when no pixel changes.
TEST(Idle, WhatMovesByItselfKeepsFramesComingUntilItStops) {
  struct Case {
    const char* what;
    std::function<void(Still&)> start;
    double stopsAfter;  // seconds; 0: runs until the case stops it
    std::function<void(Still&)> stop;
  } cases[] = {
      {"tween",
       [](Still& t) { t.sleeper->tweenValue(t.sleeper->self(), "fade", 0, 1, 0.5f, pw::Ease::Linear, [](float) {}); },
       0.5, nullptr},
      {"routine polling every frame", [](Still& t) { t.sleeper->startCoroutine("poll"); }, 0,
       [](Still& t) { t.sleeper->stopAllCoroutines(); }},
      {"finger held still",
       [](Still&) {
         pw::inputDevice().pointerDown(3, {900, 500});
       },
       0,
       [](Still&) {
         pw::inputDevice().pointerUp(3, {900, 500});
       }},
      {"arrow key held", [](Still&) { pw::inputDevice().keyHeld(pw::Key::Left, true); }, 0,
       [](Still&) { pw::inputDevice().keyHeld(pw::Key::Left, false); }},
      {"toast", [](Still&) { pw::platform().toast("copied", 1.f); }, 1, nullptr},
      {"particles",
       [](Still& t) {
         pw::SceneTree::make(t.obj->particles);
         t.obj->particles->lifetime = 0.5f;
         t.obj->particles->play();
       },
       0, [](Still& t) { t.obj->particles->stop(); }},
      {"animator playing a state",
       [](Still& t) {
         pw::SceneTree::make(t.obj->animator);
         pw::AnimState s;
         s.name = "pop";
         s.duration = 0.5f;
         s.tracks.push_back({pw::AnimTrack::Prop::ScaleX, {{0.f, 1.f}, {0.5f, 2.f}}});
         t.obj->animator->states["pop"] = s;
         t.obj->animator->play("pop");
       },
       0.5, nullptr},
      {"script with fixed-step work",
       [](Still& t) {
         testutil::addScript<Stepper>(*t.obj, "IdleStepper");
         testutil::wake(*t.obj);
       },
       0, [](Still& t) { t.obj->setActive(false); }},
  };
  for (const auto& c : cases) {
    Still t;
    // The scene must be asleep first, or the zeros below could come from something other than the
    // case.
    EXPECT_EQ(t.settle(), kForever) << c.what << ": still before";
    c.start(t);
    // Eight frames are 0.125 s, well within the shortest case of 0.5 s, so nothing has ended yet.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(t.frame(), 0) << c.what << ", frame " << i;
    if (c.stop) c.stop(t);
    // The extra second also outlasts the particles' lifetime of 0.5 s, since those already in the
    // air live on after the stop.
    t.h.advance(c.stopsAfter + 1);  // particles in the air fall for their lifetime
    EXPECT_EQ(t.settle(), kForever) << c.what << ": still after";
  }
}

TEST(Idle, APhysicsBodyKeepsFramesComingUntilItFallsAsleep) {
  Still t;
  auto& e = t.e;
  EXPECT_EQ(t.settle(), kForever);
  auto* ground = testutil::addObject(e.root(), "Ground");
  ground->setLocalPosition({500, 100, 0});
  pw::SceneTree::make(ground->collider);
  ground->collider->size = {1000, 40};
  auto* ball = testutil::addObject(e.root(), "Ball");
  // Only the ball gets a body; the ground has just a collider, so it stays put and the ball comes
  // to rest on it.
  ball->setLocalPosition({500, 200, 0});
  pw::SceneTree::make(ball->collider);
  ball->collider->shape = pw::ColliderShape::Circle;
  ball->collider->radius = 20;
  pw::SceneTree::make(ball->body);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t.frame(), 0) << "falling, frame " << i;
  t.h.advance(5);  // lands and rests
  EXPECT_EQ(t.settle(), kForever) << "a body at rest sleeps, and so may the loop";
}

// A wait must count for the clock and timers but not for physics, which would otherwise run its
// fixed steps for the whole pause in one frame.
TEST(Idle, AfterAWaitTimersAreOnTimeAndPhysicsDoesNotCatchUp) {
  Still t;
  auto* sleeper = t.sleeper;
  auto* stepper = testutil::addScript<Stepper>(*t.obj, "IdleStepper");
  testutil::wake(*t.obj);
  t.settle();
  const double t0 = pw::gameTime().time;
  sleeper->invoke("ping", 2.f);
  // Sleeps one frame short of the two seconds; the frame below supplies the last 1/64 s and brings
  // the clock to the moment the call is due.
  t.e.idle(2.0 - kStep);
  EXPECT_EQ(sleeper->pings, 0) << "nothing runs during the wait";
  const int steps = stepper->steps;
  t.h.frame();
  EXPECT_EQ(sleeper->pings, 1) << "due on the first frame after the wait";
  EXPECT_NEAR(sleeper->pingedAt, t0 + 2, 1e-6);
  EXPECT_LE(stepper->steps - steps, 1) << "one frame's fixed steps, not the wait's";
  // The starting point was read from game time, which works here because time runs at normal speed
  // and both clocks advance alike.
  EXPECT_NEAR(pw::gameTime().unscaledTime, t0 + 2, 1e-6);
}

TEST(IdleScenes, TheMenuAndTheMemoryGameSleepWhenLeftAlone) {
  for (const char* scene : {"MainMenu", "Game3_Memory"}) {
    Harness h(scene);
    for (int i = 0; i < 192; ++i) {  // 3 s
      h.frame();
      h.engine().render();
    }
    EXPECT_FALSE(h.engine().render()) << scene;
    // More than a second, not forever, so a scene may still have something scheduled for later.
    EXPECT_GT(h.engine().idleSeconds(), 1) << scene;
  }
}

TEST(IdleScenes, AFlippedCardIsAnimatedToTheEndThenTheGameSleepsAgain) {
  Harness h("Game3_Memory");
  h.frame();
  ASSERT_TRUE(h.call("Game", "init", "1"));
  h.advance(3);
  // After the steps without drawing, this render catches up with the picture; one more frame is
  // then needed before the answer can be a wait.
  h.engine().render();
  h.frame();
  h.engine().render();
  ASSERT_GT(h.engine().idleSeconds(), 1);
  ASSERT_TRUE(h.tap("Canvas/Board/0/Tapa"));
  int presented = 0;
  for (int i = 0; i < 16; ++i) {  // 0.25 s of the flip
    h.frame();
    presented += h.engine().render();
    EXPECT_EQ(h.engine().idleSeconds(), 0) << "frame " << i;
  }
  // Two of the sixteen frames may go undrawn, but the loop must be told to stay awake on each of
  // them.
  EXPECT_GE(presented, 14) << "the flip is drawn frame by frame";
  h.advance(3);
  h.engine().render();
  h.frame();
  h.engine().render();
  EXPECT_GT(h.engine().idleSeconds(), 1);
}

}  // namespace

// What a scene promises when it lets the loop sleep, it keeps: nothing on
// screen changes before the time it gave, in any shipped scene left alone.
TEST(IdleScenes, WhileASceneSaysItStaysStillItDoes) {
  // Goes through the scenes the loader lists, leaving out those whose file lies in the test
  // fixtures.
  for (const std::string& name : pw::SceneLoader::sceneNames()) {
    if (pw::findResource("scenes/" + name, {".json"}).rfind(POLLYWICK_TEST_FIXTURES, 0) == 0) continue;
    SCOPED_TRACE(name);
    HarnessOptions o;
    o.width = 640;
    o.height = 360;
    Harness run("", o);
    ASSERT_TRUE(run.load(name));
    // Before the first promise no time is covered, so early frames may draw freely.
    double stillUntil = -1;
    // Steps 384 frames, six seconds, straight through the waits instead of sleeping, which is how
    // a change that comes too early gets noticed.
    for (int i = 0; i < 6 * 64; ++i) {
      run.frame();
      const bool presented = run.engine().render();
      const double now = pw::gameTime().unscaledTime;
      // If a frame at 1 s announces a wait of 2, nothing may be presented before 3 s. The small
      // margin lets the frame that falls on the deadline itself draw despite rounding.
      if (now + 1e-6 < stillUntil) {
        ASSERT_FALSE(presented) << "at " << now << ", still until " << stillUntil;
      }
      // Each new wait replaces the last promise, and an answer of 0 leaves the earlier one
      // standing.
      if (double wait = run.engine().idleSeconds(); wait > 0) stillUntil = now + wait;
    }
  }
}
