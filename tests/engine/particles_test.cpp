// The particle overlay: emission while playing, particles that finish their
// fall after a stop and die after their lifetime, and hiding stops it; and
// on screen, rasterised together on the software path: in place, faded,
// strips over pictures, and the same picture as when drawn one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/render/render.h"
#include "pollywick/object.h"
#include "pollywick/particles.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace {

// Emission and lifetime are tested on an overlay stepped by hand, without an engine; hiding and
// drawing need a harness. The drawing tests place the overlay, burst a known number of motionless
// particles and take screenshots. Drawing one by one serves as the yardstick for drawing together,
// and the pictures are compared with some tolerance, since edges may be sampled differently.
constexpr float kDt = 1.f / 64;

struct Confetti : ::testing::Test {
  pw::SceneObject obj{"Confetti"};
  // Not attached to the object, which is handed to each update for its rectangle.
  pw::ParticleOverlay fx;
  void SetUp() override {
    obj.setSize({400, 200});
    fx.lifetime = 2;
  }
  void run(float seconds) {
    // The added half rounds to the nearest step, so a quotient a hair below a whole number does
    // not lose a frame.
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
    // Positions count from the rectangle's centre: a height of 200 puts the top at 100, a width of
    // 400 the sides at -200 and 200.
    EXPECT_NEAR(p.pos.y, 100 + 30, 10) << "starts just above the top";
    EXPECT_GE(p.pos.x, -200 - 1);
    EXPECT_LE(p.pos.x, 200 + 1);
  }
  // One step has been made already, so this completes a second: 64 births, none yet old enough to
  // die.
  run(1 - kDt);
  EXPECT_NEAR(static_cast<int>(fx.particles().size()), 64, 1);
  fx.maxParticles = 70;
  fx.rate = 6400;
  // Enough time for 1600 births, far more than the cap lets in.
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
  // With a lifetime of 2 the shortest life is 1.6 s, and this stops just before it. The next run
  // ends past the longest, 2.4 s.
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
  pw::SceneTree::make(o->particles);
  o->particles->play();
  h.advance(0.5);
  size_t flying = o->particles->particles().size();
  EXPECT_GT(flying, 0u);
  o->setActive(false);
  EXPECT_FALSE(o->particles->playing());
  h.advance(0.5);
  EXPECT_EQ(o->particles->particles().size(), flying) << "a hidden overlay is frozen";
  o->setActive(true);
  // Shown again, the leftovers go on ageing and, with no new births, run out.
  h.advance(5);
  EXPECT_TRUE(o->particles->particles().empty()) << "not started again by showing it";
}

// Particles that stay where they are born, for as long as a test looks.
struct OnScreen : ::testing::Test {
  static HarnessOptions small() {
    HarnessOptions o;
    o.width = 320;
    o.height = 200;
    return o;
  }
  Harness h{"", small()};
  pw::SceneObject* obj = nullptr;
  pw::ParticleOverlay* fx = nullptr;
  using Path = pw::Renderer::ParticlePath;

  void SetUp() override { place({160, 100}, {320, 200}); }
  // The overlay's rectangle, where particles are born.
  void place(pw::Vec2 centre, pw::Vec2 size) {
    // The object and its overlay are made once and reused, so colours, sizes and pictures set by a
    // test survive a second call. The fields assigned below do not: lifetime goes back to 100.
    if (!obj) obj = testutil::addObject(h.engine().root(), "Stars");
    obj->setLocalPosition({centre.x, centre.y, 0});
    obj->setSize(size);
    if (!obj->particles) pw::SceneTree::make(obj->particles);
    fx = obj->particles.get();
    fx->emitFromTop = false;
    fx->speedMin = fx->speedMax = {0, 0};
    fx->gravity = 0;
    fx->lifetime = 100;
  }
  void burst(int n) {
    // At 64 times n a second, a frame of 1/64 s brings n births, and the cap stops any surplus.
    // Particles still alive count towards the cap, so clear them first to get n new ones.
    fx->maxParticles = n;
    fx->rate = 64.f * static_cast<float>(n);
    fx->play();
    h.frame();
    fx->stop();
  }
  testutil::Picture shot(Path path, const std::string& name = "shot") {
    h.engine().renderer()->setParticlePath(path);
    // Between two shots perhaps only the path differs, so the last frame is dropped; reusing it
    // would compare a picture with itself.
    h.engine().renderer()->forgetFrame();
    std::string file = (h.tempDir() / (name + ".png")).string();
    testutil::Picture p;
    EXPECT_TRUE(h.engine().screenshot(file));
    EXPECT_TRUE(p.load(file));
    return p;
  }
  // 8x8 blocks whose mean colour differs by more than a little: edges
  // sampled a little differently even out, a missing or wrong particle not.
  static int blocksApart(const testutil::Picture& a, const testutil::Picture& b) {
    // Differences are summed with their sign, so +40 on one pixel and -40 on its neighbour cancel
    // out. A channel total of 1600 over the 64 pixels is a mean of 25 and counts the block; 1536
    // gives 24 and does not.
    int n = 0;
    for (int by = 0; by + 8 <= a.h; by += 8)
      for (int bx = 0; bx + 8 <= a.w; bx += 8) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
          int d = 0;
          for (int y = by; y < by + 8; ++y)
            for (int x = bx; x < bx + 8; ++x) d += a.at(x, y)[c] - b.at(x, y)[c];
          worst = std::max(worst, std::abs(d) / 64);
        }
        n += worst > 24;
      }
    return n;
  }
  // Counts pixels whose red, green and blue differences add up to more than 24, so 10 + 10 + 5
  // counts. The second picture is read at the first one's indices and must be the same size.
  static int differing(const testutil::Picture& a, const testutil::Picture& b) {
    int n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
      n += std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) +
               std::abs(a.rgba[i + 2] - b.rgba[i + 2]) >
           24;
    return n;
  }
};

TEST_F(OnScreen, RasterisedTogetherTheyLookAsDrawnOneByOne) {
  struct Case {
    const char* what;
    int count;
    pw::Vec2 centre, size;
  } cases[] = {
      {"none", 0, {160, 100}, {320, 200}},
      {"one", 1, {160, 100}, {4, 4}},
      {"many", 300, {160, 100}, {320, 200}},
      {"partly off screen", 40, {0, 100}, {30, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Particles of the case before live for 100 s and would show up in the empty picture.
    fx->clear();
    testutil::Picture empty = shot(Path::Each, "empty");
    place(c.centre, c.size);
    fx->pictures = {"emoji/star", "emoji/sparkles"};
    burst(c.count);
    ASSERT_EQ(static_cast<int>(fx->particles().size()), c.count);
    testutil::Picture each = shot(Path::Each, "each"), together = shot(Path::Together, "together");
    int shown = differing(empty, each);
    if (c.count == 0) {
      EXPECT_EQ(differing(empty, together), 0);
      continue;
    }
    // Ten changed pixels a particle, so 3000 for 300: low enough to allow for overlaps and for
    // those born off screen.
    EXPECT_GT(shown, 40 * c.count / 4) << "particles show";
    EXPECT_GT(differing(empty, together), shown * 9 / 10);
    EXPECT_LT(differing(empty, together), shown * 11 / 10);
    // The screen has 40 by 25 blocks, so at most 10 of the 1000 may differ.
    EXPECT_LE(blocksApart(each, together), (320 / 8) * (200 / 8) / 100) << "within a small tolerance";
  }
}

TEST_F(OnScreen, ParticlesSitWhereTheyAreAndFadeAtTheEndOfTheirLife) {
  fx->colors = {{1, 0, 0, 1}};
  fx->sizeMin = fx->sizeMax = 40;
  place({100, 60}, {1, 1});
  // Must follow place, which sets the lifetime to 100.
  fx->lifetime = 1;
  burst(1);
  // Screen rows run down from the top: the overlay's centre is at row 140.
  auto redAround = [&](const testutil::Picture& p, int x, int y) {
    return p.count(testutil::reddish, x - 3, y - 3, x + 3, y + 3);
  };
  testutil::Picture fresh = shot(Path::Auto);
  // The upper bounds are exclusive, so the window is 6 by 6 and all 36 pixels must be red.
  EXPECT_EQ(redAround(fresh, 100, 140), 36) << "in place";
  EXPECT_EQ(fresh.count(testutil::reddish, 0, 0, 60, 200) + fresh.count(testutil::reddish, 140, 0, 320, 200), 0);
  const pw::Particle& p = fx->particles()[0];
  // Fading takes the last quarter of a life, and 0.875 is halfway through it. Time moves in whole
  // frames, so the fade is worked out again from the age actually reached.
  h.advance(p.life * 0.875 - p.age);  // half faded
  float fade = 1.f - (p.age / p.life - 0.75f) / 0.25f;
  ASSERT_NEAR(fade, 0.5f, 0.05f);
  testutil::Picture faded = shot(Path::Auto);
  const uint8_t* bg = fresh.at(10, 10);
  const uint8_t* c = faded.at(100, 140);
  // Plain blending of pure red: a background of 55 at half fade gives 55 + 200 * 0.5 = 155, while
  // green and blue only keep their unfaded share of the background.
  EXPECT_NEAR(c[0], bg[0] + (255 - bg[0]) * fade, 8);
  EXPECT_NEAR(c[1], bg[1] * (1 - fade), 8);
  EXPECT_NEAR(c[2], bg[2] * (1 - fade), 8);
}

TEST_F(OnScreen, StripsGoOverPictures) {
  // A rectangle of one unit stacks all 40 particles on one spot, so red pictures and blue strips
  // compete for the same middle pixel.
  place({160, 100}, {1, 1});
  fx->pictures = {"test/solid"};  // red
  fx->colors = {{0, 0, 1, 1}};
  fx->sizeMin = fx->sizeMax = 60;
  burst(40);
  for (Path path : {Path::Each, Path::Together}) {
    testutil::Picture p = shot(path);
    const uint8_t* c = p.at(160, 100);
    EXPECT_LT(c[0], 40);
    EXPECT_GT(c[2], 215) << "a strip on top, whatever order they came in";
    EXPECT_GT(p.count(testutil::reddish), 100) << "pictures round it";
  }
}

}  // namespace
