// Timed routines and delayed calls on game time: when they wake, when they
// stop, and what happens when a name is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/scheduler.h"
#include "pollywick/clock.h"
#include "pollywick/object.h"
#include "pollywick/script.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace {

// Runs a small script through the engine frame by frame and compares the labels it leaves with the
// exact frames they should carry. The script's routines and methods append to one static list,
// each entry joined to the current frame count, so "woke@32" means the routine resumed in frame
// 32. Tests start routines and delayed calls by registered name, advance the harness, then compare
// the whole list, which checks order as well as timing. Because the list outlives each script
// object, it has to be emptied before a test begins to count.
struct Timer : pw::Script {
  static std::vector<std::string> marks;
  static void mark(const std::string& what) { marks.push_back(what + "@" + std::to_string(pw::gameTime().frameCount)); }
  pw::Routine waitThenMark(float t) {
    mark("start");
    co_await pw::seconds(t);
    mark("woke");
    co_await pw::next_frame();
    mark("next");
  }
  // The float goes unused; it gives this routine the same signature as waitThenMark, which is
  // registered the same way.
  pw::Routine forever(float) {
    for (;;) {
      mark("tick");
      co_await pw::next_frame();
    }
  }
  pw::Routine parent(float) {
    mark("parent");
    // One frame's wait makes the child due in frame 1, the same frame in which the parent resumes
    // and hides the object.
    startCoroutine("waitThenMark", 1.f / 64);
    co_await pw::next_frame();
    mark("parent again");
    // Hiding the object doesn't cut the running body short: it carries on to its next co_await, so
    // "after hiding" is still marked and "never" is not.
    gameObject().setActive(false);  // stops itself mid-way
    mark("after hiding");
    co_await pw::next_frame();
    mark("never");
  }
  // Negative means no wait, which leaves 0 free to be tested as a real one.
  float startWait = -1;  // when set, start() begins a wait from inside a frame
  void start() override {
    if (startWait >= 0) startCoroutine("waitThenMark", startWait);
  }
  void ping() { mark("ping"); }
  void pong() { mark("pong"); }
};
std::vector<std::string> Timer::marks;
// Initialising this constant registers the script before the tests run. The strings here are the
// names that startCoroutine and invoke look up.
const bool registered = pw::ScriptClass<Timer>("Timer")
                            .routine("waitThenMark", &Timer::waitThenMark)
                            .routine("forever", &Timer::forever)
                            .routine("parent", &Timer::parent)
                            .method("ping", &Timer::ping)
                            .method("pong", &Timer::pong);

using Marks = std::vector<std::string>;

// Members are built in the order declared: the object needs the harness's engine, and the script
// needs the object.
struct Routines : ::testing::Test {
  Harness h;
  pw::SceneObject* obj = testutil::addObject(h.engine().root(), "Clock");
  Timer* timer = testutil::addScript<Timer>(*obj, "Timer");
  void SetUp() override {
    testutil::wake(*obj);
    // Cleared after waking, so that nothing marked by an earlier test or during waking is counted.
    Timer::marks.clear();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) h.frame();
  }
};

TEST(RoutineTiming, RunAtOnceToTheFirstWaitThenWakeOnTheFirstFrameAtOrPastTheTime) {
  // Frames are 1/64 s: 0.5 s is frame 32 exactly, 0.1 s falls inside frame 7.
  struct Case {
    // At 64 frames a second 0.1 s is 6.4 frames, so the wake comes in frame 7. A zero wait begun
    // before any frame still needs frame 1 to resume.
    float wait;
    int wokeFrame;
  } cases[] = {{0.5f, 32}, {0.1f, 7}, {1.f / 64, 1}, {0.f, 1}};
  for (auto c : cases) {
    Harness fresh;  // the clock starts again at zero
    auto* o = testutil::addObject(fresh.engine().root(), "Clock");
    auto* t = testutil::addScript<Timer>(*o, "Timer");
    testutil::wake(*o);
    Timer::marks.clear();
    t->startCoroutine("waitThenMark", c.wait);
    EXPECT_EQ(Timer::marks, Marks{"start@0"}) << "before any frame";
    // One frame beyond the wake lets the next_frame() step leave its mark too.
    for (int i = 0; i < c.wokeFrame + 1; ++i) fresh.frame();
    EXPECT_EQ(Timer::marks,
              (Marks{"start@0", "woke@" + std::to_string(c.wokeFrame), "next@" + std::to_string(c.wokeFrame + 1)}))
        << "wait " << c.wait;
  }
}

TEST_F(Routines, AWaitCountsFromWhenTheRoutineStarted) {
  frames(16);  // 0.25 s
  timer->startCoroutine("waitThenMark", 0.5f);
  frames(40);
  EXPECT_EQ(Timer::marks, (Marks{"start@16", "woke@48", "next@49"}));
}

TEST(RoutineTiming, StartedInsideAFrameEvenAZeroWaitEndsOnTheNextFrame) {
  for (float wait : {0.f, 0.001f}) {
    Harness h;
    auto* o = testutil::addObject(h.engine().root(), "Clock");
    // Set before the frames run, since start() reads it in frame 1.
    testutil::addScript<Timer>(*o, "Timer")->startWait = wait;
    testutil::wake(*o);
    Timer::marks.clear();
    for (int i = 0; i < 4; ++i) h.frame();
    EXPECT_EQ(Timer::marks, (Marks{"start@1", "woke@2", "next@3"})) << "wait " << wait;
  }
}

TEST_F(Routines, StopWithTheirObjectAndDoNotComeBack) {
  timer->startCoroutine("forever");
  frames(2);
  EXPECT_EQ(Timer::marks, (Marks{"tick@0", "tick@1", "tick@2"}));
  obj->setActive(false);
  frames(2);
  obj->setActive(true);
  frames(2);
  EXPECT_EQ(Timer::marks.size(), 3u) << "deactivating stops them for good";

  obj->setActive(false);
  timer->startCoroutine("forever");  // an inactive object starts nothing
  obj->setActive(true);
  frames(1);
  EXPECT_EQ(Timer::marks.size(), 3u);

  // A fresh start works once the object is active again: one tick at once and one in the next
  // frame bring 3 marks to 5.
  timer->startCoroutine("forever");
  frames(1);
  EXPECT_EQ(Timer::marks.size(), 5u);
  h.engine().destroy(obj);
  frames(1);
  // Counted only after the frame that follows destroy(), so the test doesn't fix whether a last
  // tick may happen in that frame.
  size_t atDestruction = Timer::marks.size();
  frames(3);
  EXPECT_EQ(Timer::marks.size(), atDestruction) << "nothing runs once the object is gone";
  EXPECT_EQ(pw::scheduler().routineCount(), 0u);
}

TEST_F(Routines, ARoutineCanStartAnotherAndHideItsOwnObject) {
  timer->startCoroutine("parent");
  frames(3);
  // Hiding the object stops both: the one it started never wakes.
  EXPECT_EQ(Timer::marks, (Marks{"parent@0", "start@0", "parent again@1", "after hiding@1"}));
  EXPECT_EQ(pw::scheduler().routineCount(), 0u);

  timer->stopAllCoroutines();  // and stopping by hand
  obj->setActive(true);
  Timer::marks.clear();
  // The routine runs to its first wait inside startCoroutine, so one tick is left at frame 3 even
  // though it is stopped straight after.
  timer->startCoroutine("forever");
  timer->stopAllCoroutines();
  frames(2);
  EXPECT_EQ(Timer::marks, Marks{"tick@3"});
}

TEST_F(Routines, DelayedCallsOnceAndRepeatingUntilCancelled) {
  timer->invoke("ping", 0.25f);
  timer->invokeRepeating("pong", 0.5f, 0.25f);
  EXPECT_TRUE(timer->isInvoking("ping"));
  frames(64);  // to 1.0 s
  EXPECT_EQ(Timer::marks, (Marks{"ping@16", "pong@32", "pong@48", "pong@64"}));
  EXPECT_FALSE(timer->isInvoking("ping")) << "a single call is done once it ran";
  EXPECT_TRUE(timer->isInvoking("pong"));

  obj->setActive(false);  // delayed calls carry on without their object
  frames(16);
  EXPECT_EQ(Timer::marks.back(), "pong@80");
  obj->setActive(true);

  // The clock stands at frame 80, and 6.4 frames more round up to 87. Cancelling by name leaves
  // this call pending.
  timer->invoke("ping", 0.1f);
  timer->cancelInvoke("pong");
  EXPECT_FALSE(timer->isInvoking("pong"));
  EXPECT_TRUE(timer->isInvoking("ping"));
  frames(32);
  EXPECT_EQ(Timer::marks.back(), "ping@87");

  Timer::marks.clear();
  timer->invoke("ping", 0.1f);
  timer->invokeRepeating("pong", 0, 0.1f);
  // Without a name, both pending calls are dropped, even the one due with no delay.
  timer->cancelInvoke();
  frames(32);
  EXPECT_TRUE(Timer::marks.empty());

  // A rate that is not a whole number of frames keeps to its schedule.
  timer->invokeRepeating("pong", 0.1f, 0.1f);
  frames(64);
  timer->cancelInvoke();
  Marks tenths;
  // The clock is at frame 144 and calls fall due every 6.4 frames, giving 151, 157, 164 and so on
  // up to 208. Rounding each interval up to 7 frames would drift. The small subtraction keeps a
  // product such as 10 * 6.4 from being rounded up past 64.
  for (int k = 1; k <= 10; ++k)
    tenths.push_back("pong@" + std::to_string(144 + static_cast<int>(std::ceil(k * 6.4 - 1e-9))));
  EXPECT_EQ(Timer::marks, tenths);

  Timer::marks.clear();
  timer->invokeRepeating("pong", 0.25f, 0.25f);
  frames(16);
  h.engine().destroy(obj);
  frames(64);
  EXPECT_EQ(Timer::marks.size(), 1u) << "destroyed: no more calls";
}

TEST_F(Routines, UnknownNamesWarnOnceAndNothingElseHappens) {
  timer->startCoroutine("noSuchRoutine");
  timer->startCoroutine("noSuchRoutine");
  timer->invoke("noSuchMethod", 0);
  // Shares its unknown name with the invoke above, and the two together may warn only once.
  timer->invokeRepeating("noSuchMethod", 0, 1.f / 64);
  frames(8);
  EXPECT_EQ(testutil::problemsMentioning("noSuchRoutine"), 1);
  EXPECT_EQ(testutil::problemsMentioning("noSuchMethod"), 1);
  EXPECT_EQ(testutil::problemsMentioning("Timer"), 2) << "each warning names the script";
  EXPECT_TRUE(Timer::marks.empty());
}

}  // namespace
