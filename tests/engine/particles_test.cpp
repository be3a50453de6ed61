// The particle overlay: emission while playing, particles that finish their
// fall after a stop and die after their lifetime, and hiding stops it.
#include <gtest/gtest.h>

#include "engine/object.h"
#include "engine/particles.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace {

constexpr float kDt = 1.f / 64;

struct Confetti : ::testing::Test {
  pw::SceneObject obj{"Confetti"};
  pw::ParticleOverlay fx;
  void SetUp() override {
    obj.setSize({400, 200});
    fx.lifetime = 2;
  }
  void run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) fx.update(obj, kDt);
  }
};

TEST_F(Confetti, EmitsAtItsRateFromTheTopEdgeWhilePlaying) {
  fx.rate = 64;  // one a frame
  run(1);
  EXPECT_TRUE(fx.particles().empty()) << "nothing before play";
  fx.play();
  fx.update(obj, kDt);
  ASSERT_FALSE(fx.particles().empty());
  for (auto& p : fx.particles()) {
    EXPECT_NEAR(p.pos.y, 100 + 30, 10) << "starts just above the top";
    EXPECT_GE(p.pos.x, -200 - 1);
    EXPECT_LE(p.pos.x, 200 + 1);
  }
  run(1 - kDt);
  EXPECT_NEAR(static_cast<int>(fx.particles().size()), 64, 1);
  fx.maxParticles = 70;
  fx.rate = 6400;
  run(0.25f);
  EXPECT_EQ(fx.particles().size(), 70u) << "capped";
}

TEST_F(Confetti, AfterStopParticlesFinishTheirFallAndDieAfterTheirLifetime) {
  fx.rate = 6400;  // a burst of 100 in one frame
  fx.play();
  fx.update(obj, kDt);
  fx.stop();
  ASSERT_EQ(fx.particles().size(), 100u);
  float y0 = fx.particles()[0].pos.y;
  run(2 * 0.8f - 0.05f);  // lifetimes vary from 80% to 120%
  EXPECT_EQ(fx.particles().size(), 100u) << "still falling after the stop";
  EXPECT_LT(fx.particles()[0].pos.y, y0);
  run(2 * 0.4f + 0.1f);
  EXPECT_TRUE(fx.particles().empty());
  EXPECT_FALSE(fx.playing());
}

TEST(ParticlesInScenes, HidingTheObjectStopsTheEffect) {
  Harness h;
  auto* o = testutil::addObject(h.engine().root(), "Stars");
  o->setSize({200, 200});
  o->particles = std::make_unique<pw::ParticleOverlay>();
  o->particles->play();
  h.advance(0.5);
  size_t flying = o->particles->particles().size();
  EXPECT_GT(flying, 0u);
  o->setActive(false);
  EXPECT_FALSE(o->particles->playing());
  h.advance(0.5);
  EXPECT_EQ(o->particles->particles().size(), flying) << "a hidden overlay is frozen";
  o->setActive(true);
  h.advance(5);
  EXPECT_TRUE(o->particles->particles().empty()) << "not started again by showing it";
}

}  // namespace
