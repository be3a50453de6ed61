// Physics in screen pixels: gravity and mass, collider bounds under scale and
// rotation, hit tests, trigger enter, touching tests and the fixed step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/runner/engine.h"
#include "pollywick/api.h"
#include "pollywick/clock.h"
#include "pollywick/object.h"
#include "pollywick/script.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace {

// The statics are shared by all probes, so both sides of a contact write into one list and the
// order of the callbacks can be compared. They also outlive a Harness: what one engine's probes
// left behind is still there for the next, until a test clears it.
struct PhysicsProbe : pw::Script {
  static std::vector<std::string> enters;
  static int fixedSteps;
  bool destroyOther = false;
  void fixedUpdate() override { ++fixedSteps; }
  void onTriggerEnter2D(pw::SceneObject& other) override {
    // Positions must already be those after the step.
    bool touching = pw::Physics::isTouching(gameObject(), other);
    // The receiver comes first and the other object second, so "Zone<Ball touching" is the zone's
    // own callback about the ball.
    enters.push_back(gameObject().name() + "<" + other.name() + (touching ? " touching" : " apart"));
    // Destroying comes after the entry is written, since the entry needs the other object's name
    // and shape.
    if (destroyOther) pw::engine().destroy(&other);
  }
};
std::vector<std::string> PhysicsProbe::enters;
int PhysicsProbe::fixedSteps = 0;
const bool registered = pw::ScriptClass<PhysicsProbe>("PhysicsProbe");

// A solid circle of 20 px radius that gravity and collisions move. The collider and body have to
// be made before their fields can be set.
pw::SceneObject* body(pw::SceneObject& parent, const std::string& name, pw::Vec3 pos, float mass = 1) {
  auto* o = testutil::addObject(parent, name);
  o->setLocalPosition(pos);
  pw::SceneTree::make(o->collider);
  o->collider->shape = pw::ColliderShape::Circle;
  o->collider->radius = 20;
  pw::SceneTree::make(o->body);
  o->body->mass = mass;
  return o;
}

// A collider without a body, so it stays where the test puts it and nothing makes it fall. The
// shape is not set: the tests rely on a new collider being a box.
pw::SceneObject* box(pw::SceneObject& parent, const std::string& name, pw::Vec3 pos, pw::Vec2 size) {
  auto* o = testutil::addObject(parent, name);
  o->setLocalPosition(pos);
  pw::SceneTree::make(o->collider);
  o->collider->size = size;
  return o;
}

TEST(Physics, GravityInPixelsDownByDefaultUpWhenSetAndScaledPerBody) {
  Harness h;
  EXPECT_NEAR(pw::physics().gravity().y, -981, 0.01);
  EXPECT_EQ(pw::physics().gravity().x, 0);
  auto& root = h.engine().root();
  // The bodies stand 200 px apart with a radius of 20, so they fall side by side without ever
  // touching.
  auto* plain = body(root, "Plain", {0, 1000, 0});
  auto* heavy = body(root, "Heavy", {200, 1000, 0}, 50);  // mass does not change a fall
  auto* twice = body(root, "Twice", {400, 1000, 0});
  twice->body->gravityScale = 2;
  auto* floating = body(root, "Floating", {600, 1000, 0});
  floating->body->gravityScale = 0;
  // Velocity changes before position in each step, so step k moves a body by k * 981 * 0.0004 px.
  // Over 50 steps that is 500.3 px, where the smooth formula gives 490.5; a tolerance of 1 px
  // tells the two apart.
  h.advance(1.0);  // 50 steps
  EXPECT_NEAR(plain->body->velocity.y, -981, 1);
  // Stepped motion: 981 * 0.02^2 * (1 + ... + 50).
  EXPECT_NEAR(plain->position().y, 1000 - 981 * 0.0004 * 1275, 1);
  EXPECT_NEAR(heavy->position().y, plain->position().y, 0.01);
  EXPECT_NEAR(twice->body->velocity.y, -1962, 2);
  EXPECT_NEAR(floating->position().y, 1000, 0.01);
  EXPECT_NEAR(plain->position().x, 0, 0.01);

  pw::physics().setGravity({0, 500});
  EXPECT_NEAR(pw::physics().gravity().y, 500, 0.01);
  // The speed of the first second stays, so the new gravity is measured as a change: from about
  // -981 to about -481.
  float before = plain->body->velocity.y;
  h.advance(1.0);
  EXPECT_NEAR(plain->body->velocity.y, before + 500, 1);

  Harness next;  // every engine starts with the default again
  EXPECT_NEAR(pw::physics().gravity().y, -981, 0.01);
}

TEST(Physics, MassDecidesWhoPushesWhom) {
  struct Case {
    float left, right;
  } cases[] = {{10, 1}, {1, 1}, {1, 10}};
  for (auto c : cases) {
    Harness h;
    // Without gravity both stay at a height of 500 and meet exactly head-on.
    pw::physics().setGravity({0, 0});
    auto* a = body(h.engine().root(), "A", {0, 500, 0}, c.left);
    auto* b = body(h.engine().root(), "B", {400, 500, 0}, c.right);
    a->body->setVelocity({300, 0});
    b->body->setVelocity({-300, 0});
    // The centres start 400 px apart and the circles touch at 40, so 360 px close at 600 px/s in
    // 0.6 s. The remaining 0.9 s lets the speeds settle.
    h.advance(1.5);
    // Head-on and without bounce: both go on together, momentum kept.
    float expected = 300 * (c.left - c.right) / (c.left + c.right);
    // For 10 against 1 this is 300 * 9 / 11, about 245 px/s to the right; equal masses stop, and 1
    // against 10 gives the same speed to the left.
    EXPECT_NEAR(a->body->velocity.x, expected, 15) << c.left << " vs " << c.right;
    EXPECT_NEAR(b->body->velocity.x, expected, 15) << c.left << " vs " << c.right;
  }
}

TEST(Physics, BoundsFollowShapeScaleAndRotation) {
  // The bounds come from the scene objects alone, so a bare tree is enough and no engine runs.
  pw::SceneObject root("");
  auto* parent = testutil::addObject(root, "Parent");
  struct Case {
    const char* what;
    pw::ColliderShape shape;
    // Read for boxes and capsules; circles use the radius instead and leave this empty.
    pw::Vec2 size;
    float radius;
    // The offset turns and scales with the object: (30, 0) under a quarter turn becomes (0, 30),
    // so a 20 px box there reaches from 20 to 40 in y.
    pw::Vec2 offset;
    // A circle stays round and takes the larger factor: radius 30 under (2, 3) becomes 90 both
    // ways.
    pw::Vec2 scale;
    float rot;
    float parentScale;
    pw::Vec2 min, max;  // around the object's position (500, 300)
  } cases[] = {
      {"box", pw::ColliderShape::Box, {100, 50}, 0, {}, {1, 1}, 0, 1, {-50, -25}, {50, 25}},
      {"box scaled", pw::ColliderShape::Box, {100, 50}, 0, {}, {2, 1}, 0, 1, {-100, -25}, {100, 25}},
      {"box quarter turn", pw::ColliderShape::Box, {100, 50}, 0, {}, {1, 1}, 90, 1, {-25, -50}, {25, 50}},
      {"box 45", pw::ColliderShape::Box, {100, 100}, 0, {}, {1, 1}, 45, 1, {-70.71f, -70.71f}, {70.71f, 70.71f}},
      {"box offset turned", pw::ColliderShape::Box, {20, 20}, 0, {30, 0}, {1, 1}, 90, 1, {-10, 20}, {10, 40}},
      {"box under half parent", pw::ColliderShape::Box, {100, 50}, 0, {}, {1, 1}, 0, 0.5f, {-25, -12.5f}, {25, 12.5f}},
      {"circle", pw::ColliderShape::Circle, {}, 30, {}, {1, 1}, 0, 1, {-30, -30}, {30, 30}},
      {"circle scaled", pw::ColliderShape::Circle, {}, 30, {}, {2, 3}, 0, 1, {-90, -90}, {90, 90}},
      {"circle offset turned", pw::ColliderShape::Circle, {}, 30, {20, 0}, {1, 1}, 90, 1, {-30, -10}, {30, 50}},
      {"circle under parent", pw::ColliderShape::Circle, {}, 30, {}, {1, 1}, 0, 2, {-60, -60}, {60, 60}},
      {"capsule", pw::ColliderShape::Capsule, {40, 100}, 0, {}, {1, 1}, 0, 1, {-20, -50}, {20, 50}},
      {"capsule quarter turn", pw::ColliderShape::Capsule, {40, 100}, 0, {}, {1, 1}, 90, 1, {-50, -20}, {50, 20}},
      // Rounded ends: 30 px of straight side either way of the centre, then a 20 px radius.
      {"capsule 45", pw::ColliderShape::Capsule, {40, 100}, 0, {}, {1, 1}, 45, 1, {-41.21f, -41.21f}, {41.21f, 41.21f}},
      {"capsule scaled", pw::ColliderShape::Capsule, {40, 100}, 0, {}, {3, 1}, 0, 1, {-60, -50}, {60, 50}},
  };
  for (auto& c : cases) {
    parent->setLocalScale({c.parentScale, c.parentScale, 1});
    auto* o = testutil::addObject(*parent, c.what);
    // This sets the place in the world, and only after the parent has its scale. Set earlier, the
    // position would be scaled along with the parent and the expected bounds would no longer be
    // around (500, 300).
    o->setPosition({500, 300, 0});
    o->setLocalScale({c.scale.x, c.scale.y, 1});
    o->setLocalRotation(c.rot);
    pw::SceneTree::make(o->collider);
    o->collider->shape = c.shape;
    o->collider->size = c.size;
    o->collider->radius = c.radius;
    o->collider->offset = c.offset;
    pw::Bounds b = pw::Physics::bounds(*o);
    EXPECT_NEAR(b.min.x, 500 + c.min.x, 0.05) << c.what;
    EXPECT_NEAR(b.min.y, 300 + c.min.y, 0.05) << c.what;
    EXPECT_NEAR(b.max.x, 500 + c.max.x, 0.05) << c.what;
    EXPECT_NEAR(b.max.y, 300 + c.max.y, 0.05) << c.what;
  }
}

TEST(Physics, HitTestNeedsAnEnabledColliderOnAnActiveObject) {
  pw::SceneObject root("");
  // The box covers 75 to 125 both ways, so (110, 90) is inside and (130, 100) is 5 px past the
  // right edge.
  auto* o = box(root, "Target", {100, 100, 0}, {50, 50});
  EXPECT_TRUE(pw::Physics::hit(*o, {110, 90}));
  EXPECT_FALSE(pw::Physics::hit(*o, {130, 100}));
  o->collider->enabled = false;
  EXPECT_FALSE(pw::Physics::hit(*o, {110, 90}));
  // Enabled again, so that the next miss can only come from the inactive object.
  o->collider->enabled = true;
  o->setActive(false);
  EXPECT_FALSE(pw::Physics::hit(*o, {110, 90}));
  auto* bare = testutil::addObject(root, "Bare");
  EXPECT_FALSE(pw::Physics::hit(*bare, {0, 0}));
}

TEST(Physics, TouchingIsExactNotJustOverlappingBounds) {
  pw::SceneObject root("");
  auto* ball = testutil::addObject(root, "Ball");
  pw::SceneTree::make(ball->collider);
  ball->collider->shape = pw::ColliderShape::Circle;
  ball->collider->radius = 50;
  // The box begins at (40, 40) and the ball's bounds end at (50, 50), so the bounds overlap while
  // the shapes do not.
  auto* near = box(root, "Near", {90, 90, 0}, {100, 100});  // corner 56.6 px from the centre
  auto* bar = box(root, "Bar", {0, 0, 0}, {100, 20});
  auto* post = box(root, "Post", {40, 200, 0}, {20, 20});
  EXPECT_FALSE(pw::Physics::isTouching(*ball, *near));
  near->setLocalPosition({80, 80, 0});  // corner 42.4 px away
  EXPECT_TRUE(pw::Physics::isTouching(*ball, *near));
  // Asked both ways round, since the answer must not depend on which of the two is the circle.
  EXPECT_TRUE(pw::Physics::isTouching(*near, *ball));
  // The box's left edge is now at 80: out of reach for a radius of 50, within reach for the 100
  // that the doubled scale gives.
  near->setLocalPosition({130, 0, 0});
  EXPECT_FALSE(pw::Physics::isTouching(*ball, *near));
  ball->setLocalScale({2, 2, 1});  // the radius grows with the object
  EXPECT_TRUE(pw::Physics::isTouching(*ball, *near));
  ball->setLocalScale({1, 1, 1});

  // Lying flat, the bar covers -50 to 50 in x and the post 30 to 50. Upright it ends at 10, which
  // leaves a gap of 20 px.
  bar->setLocalPosition({0, 200, 0});
  EXPECT_TRUE(pw::Physics::isTouching(*bar, *post));
  bar->setLocalRotation(90);  // now upright, 10 px either side
  EXPECT_FALSE(pw::Physics::isTouching(*bar, *post));
  // Back to the pose that touches, so the checks below fail only for the disabled collider or the
  // inactive object.
  bar->setLocalRotation(0);

  post->collider->enabled = false;
  EXPECT_FALSE(pw::Physics::isTouching(*bar, *post));
  post->collider->enabled = true;
  post->setActive(false);
  EXPECT_FALSE(pw::Physics::isTouching(*bar, *post));
}

TEST(Physics, TriggerEnterReachesBothObjectsAfterTheStepOncePerEntry) {
  Harness h;
  auto& root = h.engine().root();
  // The zone's top is at 50, so the ball enters once its centre is below 70, after about 0.7 s,
  // and has left below -70 by about 0.9 s.
  auto* zone = box(root, "Zone", {0, 0, 0}, {300, 100});
  zone->collider->isTrigger = true;
  auto* ball = body(root, "Ball", {0, 300, 0});
  testutil::addScript<PhysicsProbe>(*zone, "PhysicsProbe");
  testutil::addScript<PhysicsProbe>(*ball, "PhysicsProbe");
  testutil::wake(*zone);
  testutil::wake(*ball);
  h.advance(1.5);  // falls in and through, staying inside for many steps
  EXPECT_EQ(PhysicsProbe::enters, (std::vector<std::string>{"Zone<Ball touching", "Ball<Zone touching"}));

  // Lifted out and dropped again: a second entry. Destroying from the
  // callback is safe and waits for the end of the frame.
  PhysicsProbe::enters.clear();
  ball->setPosition({0, 300, 0});
  // After 1.5 s of falling the ball is at about -1470 px/s; starting from rest gives the second
  // fall the same timing as the first.
  ball->body->setVelocity({0, 0});
  zone->script<PhysicsProbe>()->destroyOther = true;
  h.advance(1.0);
  // Both entries are expected even though the zone's callback destroys the ball first.
  EXPECT_EQ(PhysicsProbe::enters, (std::vector<std::string>{"Zone<Ball touching", "Ball<Zone touching"}));
  EXPECT_EQ(h.object("Ball"), nullptr);
  // More steps after the ball is gone, to show that the engine runs on without it.
  h.advance(0.5);
}

TEST(Physics, ATriggerMovedByAScriptMeetsABodyThatHasLongBeenAtRest) {
  Harness h;
  pw::setGravity({0, 0});
  auto& root = h.engine().root();
  auto* still = body(root, "Still", {0, 0, 0});
  still->body->gravityScale = 0;
  auto* mover = box(root, "Mover", {0, 600, 0}, {40, 40});
  mover->collider->isTrigger = true;
  testutil::addScript<PhysicsProbe>(*still, "PhysicsProbe");
  testutil::wake(*still);
  testutil::wake(*mover);
  PhysicsProbe::enters.clear();
  h.advance(2);  // both at rest long enough to sleep
  // The shapes touch 40 px apart, so the way from 600 takes about 56 moves of 10 px; 64 leaves
  // some to spare and ends the loop if no callback comes.
  for (int i = 0; i < 64 && PhysicsProbe::enters.empty(); ++i) {
    mover->setPosition(mover->position() - pw::Vec3{0, 10, 0});  // as a tween would
    h.frame();
  }
  EXPECT_EQ(PhysicsProbe::enters, (std::vector<std::string>{"Still<Mover touching"}));
}

TEST(Physics, FixedStepsFiftyTimesASecondWhateverTheFrameRate) {
  // At 1/144 most frames hold no step, while at 1/20 a frame needs two or three.
  for (float dt : {1.f / 64, 1.f / 30, 1.f / 144, 1.f / 20}) {
    Harness h;
    auto* o = testutil::addObject(h.engine().root(), "Counter");
    testutil::addScript<PhysicsProbe>(*o, "PhysicsProbe");
    testutil::wake(*o);
    h.engine().step(dt);  // start() runs in the first frame
    // Zeroed after the first frame, whose leftover time may move one step into or out of the
    // count; hence the tolerance of 1.
    PhysicsProbe::fixedSteps = 0;
    int frames = static_cast<int>(std::lround(2.0 / dt));
    for (int i = 0; i < frames; ++i) h.engine().step(dt);
    EXPECT_NEAR(PhysicsProbe::fixedSteps, 100, 1) << "frame " << dt;
  }
}

}  // namespace
