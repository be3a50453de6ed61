// Animators: states played by name, looping and chaining, picture frames,
// offsets relative to where the object stands, and unknown names.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/engine_side.h"
#include "pollywick/animator.h"
#include "pollywick/object.h"
#include "pollywick/ui.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace {

using Prop = pw::AnimTrack::Prop;

pw::AnimState state(const std::string& name, float duration, bool loop, std::vector<pw::AnimTrack> tracks,
                    const std::string& next = "") {
  pw::AnimState s;
  s.name = name;
  s.duration = duration;
  s.loop = loop;
  s.tracks = std::move(tracks);
  s.next = next;
  return s;
}

// Each test gets its own object, animator and set of states, so no playback position or remembered
// base carries over from one test to the next.
struct Animating : ::testing::Test {
  pw::SceneObject obj{"Hero"};
  pw::Animator anim;
  void SetUp() override {
    // Problems are counted by the unknown-state test, so the log must start empty.
    pw::EngineLog::clear();
    pw::SceneTree::make(obj.image);
    // A base away from zero tells an offset that is added (100 + 10 = 110) from one that replaces
    // the position (10).
    obj.setLocalPosition({100, 100, 0});
    // Each key is a time in seconds and a value: the scale goes from 1 at 0 s to 2 at 1 s.
    anim.states["grow"] = state("grow", 1, false, {{Prop::ScaleX, {{0, 1}, {1, 2}}}}, "idle");
    anim.states["idle"] = state("idle", 2, true, {{Prop::Rotation, {{0, 0}, {2, 360}}}});
    anim.states["bob"] = state("bob", 1, true, {{Prop::OffsetY, {{0, 0}, {0.5f, 20}, {1, 0}}}});
    anim.states["fade"] = state("fade", 0.5f, false, {{Prop::Alpha, {{0, 1}, {0.5f, 0}}}});
    pw::AnimState blink = state("blink", 1, true, {});
    blink.pictures = {{0, "eyes/open"}, {0.8f, "eyes/shut"}};
    anim.states["blink"] = blink;
  }
  // Steps in whole frames: 0.5 s is four updates of 0.125 s, a step binary floats hold exactly.
  // The small margin keeps rounding in t from adding an extra update.
  void run(float seconds, float dt = 0.125f) {
    for (float t = 0; t < seconds - 1e-6f; t += dt) anim.update(obj, dt);
  }
};

TEST_F(Animating, AStateSamplesItsKeysThenChainsIntoTheNext) {
  anim.play("grow");
  anim.update(obj, 0.125f);  // the first frame shows the start
  EXPECT_EQ(anim.current(), "grow");
  EXPECT_FLOAT_EQ(obj.localScale().x, 1.f);
  run(0.5f);
  EXPECT_FLOAT_EQ(obj.localScale().x, 1.5f);
  EXPECT_FALSE(anim.finished());
  // The clock reaches 1 s, grow's full duration, so this last update both applies the final key
  // and moves on to idle.
  run(0.5f);
  EXPECT_FLOAT_EQ(obj.localScale().x, 2.f) << "ends on its last key";
  EXPECT_EQ(anim.current(), "idle");
  run(2.5f);  // the first of these frames shows the start: 2.375 s in, so 0.375 s into the second loop
  EXPECT_NEAR(obj.localRotation(), 360 * 0.375f / 2, 1e-3);
  EXPECT_FLOAT_EQ(obj.localScale().x, 2.f) << "idle does not touch the scale";

  anim.play("fade");
  run(2.f);
  EXPECT_FLOAT_EQ(obj.image->color.a, 0.f);
  EXPECT_TRUE(anim.finished()) << "no next state: it holds";
  EXPECT_EQ(anim.current(), "fade");
}

TEST_F(Animating, PicturesChangeAtTheirTimes) {
  anim.play("blink");
  // A zero step uses up the frame that shows the start, so the runs below land on exactly 0.75,
  // 0.875 and 1.125 s, either side of the change at 0.8 and then past the loop.
  anim.update(obj, 0);
  EXPECT_EQ(obj.image->picture, "eyes/open");
  run(0.75f);
  EXPECT_EQ(obj.image->picture, "eyes/open");
  run(0.125f);
  EXPECT_EQ(obj.image->picture, "eyes/shut");
  run(0.25f);
  EXPECT_EQ(obj.image->picture, "eyes/open") << "looped";
}

TEST_F(Animating, OffsetsAreFromWhereTheObjectStandsAndRestartsDoNotDrift) {
  anim.play("bob");
  anim.update(obj, 0);
  run(0.25f);
  // A quarter second is halfway to the key of 20 at 0.5 s, hence 100 + 10.
  EXPECT_FLOAT_EQ(obj.localPosition().y, 110.f);
  // If a restart took the current height as its base, y would climb by 10 each round.
  for (int i = 0; i < 5; ++i) {  // a child taps again and again mid-bob
    anim.play("bob");
    anim.update(obj, 0);
    EXPECT_FLOAT_EQ(obj.localPosition().y, 100.f) << "restart " << i;
    run(0.25f);
    EXPECT_FLOAT_EQ(obj.localPosition().y, 110.f) << "restart " << i;
  }
  EXPECT_FLOAT_EQ(obj.localPosition().x, 100.f);
  anim.play("grow");  // a state without offsets leaves the object where the last one put it
  run(0.5f);
  EXPECT_FLOAT_EQ(obj.localPosition().y, 110.f);
  // The base outlives a state without offsets: bob starts from 100 again, not from the 110 it was
  // left at.
  anim.play("bob");
  anim.update(obj, 0);
  EXPECT_FLOAT_EQ(obj.localPosition().y, 100.f);
}

TEST_F(Animating, UnknownStatesWarnOnceAndTheCurrentOneGoesOn) {
  anim.play("bob");
  anim.update(obj, 0);
  anim.play("dance");
  anim.play("dance");
  EXPECT_EQ(anim.current(), "bob");
  EXPECT_EQ(testutil::problemsMentioning("\"dance\""), 1);
  // Two updates bring bob to 0.25 s. Had the failed play restarted it, the first would only show
  // the start and y would be 105.
  run(0.25f);
  EXPECT_FLOAT_EQ(obj.localPosition().y, 110.f);
}

TEST(AnimatorInScenes, DefaultStateStartsByItselfAndPausesWhileHidden) {
  Harness h("TestAnimator");
  pw::SceneObject* star = h.object("Star");
  h.advance(0.5);
  EXPECT_EQ(star->animator->current(), "pop");
  EXPECT_NEAR(star->localScale().x, 1.5f, 0.05f);
  h.advance(0.6);
  EXPECT_EQ(h.dump()["objects"][0]["animation"], "rest");
  EXPECT_FLOAT_EQ(star->localScale().x, 2.f);
  star->setActive(false);
  // Read after hiding, so the exact comparison below catches even a single further update.
  float t = star->animator->stateTime();
  h.advance(0.5);
  EXPECT_EQ(star->animator->stateTime(), t);
}

}  // namespace
