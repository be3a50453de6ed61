// Keyed tweens: the three curves, progress and completion callbacks, and what
// starting, stopping and chaining under a key does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/tween.h"
#include "engine/runner/engine.h"
#include "pollywick/object.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace {

// Checks the curve function on its own, then drives tweens through their callbacks. Most tests own
// a tween store and advance it by hand with update(), so each expected value follows from the
// seconds passed in; callbacks write into the fixture or into locals, which the assertions then
// read. The last test instead uses the global store that the harness frames advance, because it
// ties a tween's life to an object in a running engine.
TEST(Ease, CurvesAtTheirMidpointsAndEnds) {
  struct Case {
    pw::Ease e;
    // The values fit t for Linear, 1-(1-t)^2 for OutQuad and t^3 for InCubic: at 0.25 they give
    // 0.25, 0.4375 and 0.015625. Without the clamp, OutQuad at 1.5 would fall back to 0.75 and
    // InCubic at -1 would give -1.
    float t, v;
  } cases[] = {
      {pw::Ease::Linear, 0.5f, 0.5f},      {pw::Ease::OutQuad, 0.5f, 0.75f},      {pw::Ease::InCubic, 0.5f, 0.125f},
      {pw::Ease::OutQuad, 0.25f, 0.4375f}, {pw::Ease::InCubic, 0.25f, 0.015625f}, {pw::Ease::Linear, 0.f, 0.f},
      {pw::Ease::OutQuad, 1.f, 1.f},       {pw::Ease::InCubic, 1.f, 1.f},         {pw::Ease::OutQuad, 1.5f, 1.f},
      {pw::Ease::InCubic, -1.f, 0.f},  // outside the range: clamped
  };
  for (auto c : cases) EXPECT_FLOAT_EQ(pw::ease(c.e, c.t), c.v) << static_cast<int>(c.e) << " at " << c.t;
}

struct Tweening : ::testing::Test {
  pw::Tweens tw;
  pw::SceneObject a{"A"}, b{"B"};
  std::vector<float> seen;
  int done = 0;
  pw::Tweens::FloatFn record() {
    return [this](float v) { seen.push_back(v); };
  }
  pw::Tweens::DoneFn finish() {
    return [this] { ++done; };
  }
};

TEST_F(Tweening, ProgressFollowsTheCurveAndCompletionComesOnceAtTheEnd) {
  struct Case {
    pw::Ease e;
    float mid;
  } cases[] = {{pw::Ease::Linear, 15.f}, {pw::Ease::OutQuad, 17.5f}, {pw::Ease::InCubic, 11.25f}};
  // The first update is half of the two seconds, so mid is 10 + 10 * ease(0.5): OutQuad gives 10 +
  // 7.5 = 17.5.
  for (auto c : cases) {
    seen.clear();
    done = 0;
    uint64_t h = tw.value(&a, "move", 10, 20, 2.f, c.e, record(), finish());
    EXPECT_NE(h, 0u);
    tw.update(1.f);
    tw.update(0.5f);
    EXPECT_TRUE(tw.running(h));
    EXPECT_TRUE(tw.running(&a, "move"));
    tw.update(0.75f);  // past the end
    // The tween ended in the update before, so this one must add neither a fourth value nor a
    // second completion.
    tw.update(1.f);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FLOAT_EQ(seen[0], c.mid);
    EXPECT_FLOAT_EQ(seen[2], 20.f) << "ends exactly on the target";
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(tw.running(h));
    EXPECT_EQ(tw.count(), 0u);
  }
  // Vectors and colours land on their targets too; a zero duration at once.
  pw::Vec3 v;
  pw::Color col;
  tw.vector(&a, "pos", {0, 0, 0}, {4, -8, 2}, 1.f, pw::Ease::Linear, [&](pw::Vec3 x) { v = x; });
  // The start colour differs from the target in red, blue and alpha, so a tween that lingered at
  // its start would show.
  tw.color(&a, "tint", {1, 1, 1, 1}, {0, 0.5f, 1, 0}, 0.f, pw::Ease::InCubic, [&](pw::Color x) { col = x; });
  tw.update(0.5f);
  EXPECT_EQ(v, (pw::Vec3{2, -4, 1}));
  EXPECT_EQ(col, (pw::Color{0, 0.5f, 1, 0}));
  tw.update(0.5f);
  EXPECT_EQ(v, (pw::Vec3{4, -8, 2}));
}

TEST_F(Tweening, ANewTweenUnderABusyKeyStopsTheOldOneWhereItIs) {
  float oldValue = -1;
  int oldDone = 0;
  tw.value(
      &a, "scale", 0, 100, 1.f, pw::Ease::Linear, [&](float v) { oldValue = v; }, [&] { ++oldDone; });
  std::vector<float> other;
  tw.value(&a, "spin", 0, 10, 1.f, pw::Ease::Linear, [&](float v) { other.push_back(v); });
  tw.value(&b, "scale", 0, 1, 1.f, pw::Ease::Linear, record());
  tw.update(0.25f);
  EXPECT_FLOAT_EQ(oldValue, 25.f);
  tw.value(&a, "scale", 50, 60, 1.f, pw::Ease::Linear, record(), finish());
  tw.update(1.f);
  EXPECT_FLOAT_EQ(oldValue, 25.f) << "the old tween stopped where it was";
  EXPECT_EQ(oldDone, 0) << "a replaced tween does not report completion";
  EXPECT_EQ(other.back(), 10.f) << "other keys on the object go on";
  // 0.25 and 1 come from b, 60 from the replacement on a. The order matters too: b's tween was
  // started earlier, so it reports first within the shared update.
  EXPECT_EQ(seen, (std::vector<float>{0.25f, 1.f, 60.f})) << "the other object's tween under the key goes on";
  EXPECT_EQ(done, 1);
}

TEST_F(Tweening, StoppingLeavesValuesWhereTheyAre) {
  float av = 0, bv = 0, keep = 0;
  tw.value(
      &a, "fade", 0, 1, 1.f, pw::Ease::Linear, [&](float v) { av = v; }, finish());
  tw.value(
      &b, "fade", 0, 1, 1.f, pw::Ease::Linear, [&](float v) { bv = v; }, finish());
  tw.value(&b, "grow", 0, 1, 1.f, pw::Ease::Linear, [&](float v) { keep = v; });
  tw.update(0.5f);
  // stopKey reaches the key on both objects, while b's "grow" runs on to 1. Stopping also skips
  // completion, so done stays 0.
  tw.stopKey("fade");
  tw.update(0.5f);
  EXPECT_FLOAT_EQ(av, 0.5f);
  EXPECT_FLOAT_EQ(bv, 0.5f);
  EXPECT_FLOAT_EQ(keep, 1.f);
  EXPECT_EQ(done, 0);

  tw.value(&a, "fade", 0, 1, 1.f, pw::Ease::Linear, [&](float v) { av = v; });
  tw.value(&b, "fade", 0, 1, 1.f, pw::Ease::Linear, [&](float v) { bv = v; });
  tw.update(0.25f);
  tw.stop(&a, "fade");
  tw.update(0.25f);
  EXPECT_FLOAT_EQ(av, 0.25f);
  EXPECT_FLOAT_EQ(bv, 0.5f);
  // Only b's "fade", halfway through, is still running here: "grow" has finished and a's "fade"
  // was stopped.
  tw.stopAll(&b);
  EXPECT_EQ(tw.count(), 0u);
}

TEST_F(Tweening, CallbacksMayStartAndStopTweens) {
  // A chain: each completion starts the next leg under the same key.
  std::vector<std::string> legs;
  std::function<void(int)> leg = [&](int n) {
    legs.push_back("leg " + std::to_string(n));
    // n is captured by value because the parameter is gone when the completion runs later; leg
    // itself can be captured by reference since it outlives the updates. The empty progress
    // callback must be accepted.
    if (n < 3) tw.value(&a, "hop", 0, 1, 0.5f, pw::Ease::OutQuad, {}, [&, n] { leg(n + 1); });
  };
  leg(1);
  // Each leg takes two updates, so leg 2 starts at the second and leg 3 at the fourth. Leg 3
  // starts no tween, and the last two updates find nothing to do.
  for (int i = 0; i < 6; ++i) tw.update(0.25f);
  EXPECT_EQ(legs, (std::vector<std::string>{"leg 1", "leg 2", "leg 3"}));
  EXPECT_EQ(tw.count(), 0u);

  // A progress callback that replaces its own tween, and one that stops itself.
  tw.value(
      &a, "x", 0, 1, 1.f, pw::Ease::Linear,
      [&](float v) {
        // The first update gives v = 0.5, so the replacement happens while the old tween's own
        // callback is still running.
        if (v >= 0.5f) tw.value(&a, "x", 7, 8, 1.f, pw::Ease::Linear, record(), finish());
      },
      [&] { done += 100; });
  tw.value(
      &b, "y", 0, 1, 1.f, pw::Ease::Linear, [&](float) { tw.stop(&b, "y"); }, [&] { done += 1000; });
  tw.update(0.5f);
  EXPECT_TRUE(seen.empty()) << "a tween started in a callback waits for the next update";
  tw.update(1.f);
  tw.update(1.f);
  EXPECT_EQ(seen, (std::vector<float>{8.f}));
  EXPECT_EQ(done, 1) << "only the replacement completes";
}

TEST(TweenLifetime, ADestroyedObjectsTweensStopWithIt) {
  Harness h;
  auto* o = testutil::addObject(h.engine().root(), "Moving");
  int calls = 0;
  pw::tweens().value(o, "slide", 0, 100, 1.f, pw::Ease::Linear, [&, o](float v) {
    ++calls;
    o->setLocalPosition({v, 0, 0});  // would touch freed memory if it outlived o
  });
  h.frame();
  h.engine().destroy(o);
  h.frame();
  // Counted after the frame that follows destroy(), so the check covers later frames only. The
  // tween lasts a second and half a second follows, so a surviving tween would still be calling
  // back.
  int atDestruction = calls;
  h.advance(0.5);
  EXPECT_EQ(calls, atDestruction);
  EXPECT_EQ(pw::tweens().count(), 0u);
}

}  // namespace
