// The scene graph: paths and lookups, sibling order, the active flag and the
// hooks it raises, and transforms through scaled and rotated parents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pollywick/object.h"
#include "pollywick/script.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace {

// The scene graph is tested from names up to geometry. Path and order tests work on a small tree
// built by hand, without an engine. The active-flag test runs in a harness with probe scripts that
// write their hooks to one shared list, which shows the order across objects. The transform tests
// compare world values with ones worked out by hand or set beforehand.
struct ObjectProbe : pw::Script {
  static std::vector<std::string> events;
  void awake() override { events.push_back("awake " + gameObject().name()); }
  void onEnable() override { events.push_back("enable " + gameObject().name()); }
  void onDisable() override { events.push_back("disable " + gameObject().name()); }
};
std::vector<std::string> ObjectProbe::events;
// The name given here is the one addScript is called with below.
const bool registered = pw::ScriptClass<ObjectProbe>("ObjectProbe");

using Events = std::vector<std::string>;

// An invisible root, as the engine has, so paths start below it.
struct Tree : ::testing::Test {
  pw::SceneObject root{""};
  // Each object is added to the one declared above it, so the order of these members is the order
  // in which the tree is built.
  pw::SceneObject* a = testutil::addObject(root, "A");
  pw::SceneObject* b = testutil::addObject(*a, "B");
  pw::SceneObject* c = testutil::addObject(*b, "C");
};

TEST_F(Tree, PathsAndFindWalkNamesFromTheRoot) {
  EXPECT_EQ(a->path(), "A");
  EXPECT_EQ(c->path(), "A/B/C");
  EXPECT_EQ(root.find("A/B/C"), c);
  EXPECT_EQ(a->find("B/C"), c) << "find is relative to the object";
  EXPECT_EQ(root.find("A/X/C"), nullptr);
  EXPECT_EQ(root.find("A/B/C/D"), nullptr);
  EXPECT_EQ(root.find("B"), nullptr) << "no search below the first level";
  // Same-named siblings are counted from 0. The first prints without its number, yet find accepts
  // "B#0" for it as well.
  auto* twin = testutil::addObject(*a, "B");
  EXPECT_EQ(root.find("A/B"), b) << "the first of two same-named children wins";
  EXPECT_EQ(b->path(), "A/B");
  EXPECT_EQ(twin->path(), "A/B#1") << "a later sibling of the same name is numbered";
  EXPECT_EQ(root.find("A/B#1"), twin);
  EXPECT_EQ(root.find("A/B#0"), b);
  EXPECT_EQ(root.find("A/B#2"), nullptr);
}

TEST_F(Tree, SiblingOrderFollowsInsertsAndMoves) {
  auto* d = testutil::addObject(*a, "D");
  auto* e = testutil::addObject(*a, "E", 0);
  auto names = [&] {
    std::string s;
    for (auto& ch : a->children()) s += ch->name();
    return s;
  };
  EXPECT_EQ(names(), "EBD");
  EXPECT_EQ(d->siblingIndex(), 2);
  // The moved object leaves its place and the others close up: EBD with D sent to 0 becomes DEB,
  // and E sent past the end then gives DBE.
  d->setSiblingIndex(0);
  EXPECT_EQ(names(), "DEB");
  e->setSiblingIndex(99);  // past the end: last
  EXPECT_EQ(names(), "DBE");
  EXPECT_EQ(e->siblingIndex(), 2);
  EXPECT_EQ(e->parent(), a);
}

TEST(ObjectActive, EnableAndDisableOnlyOnEffectiveChanges) {
  Harness h;
  auto& root = h.engine().root();
  auto* parent = testutil::addObject(root, "Parent");
  auto* child = testutil::addObject(*parent, "Child");
  auto* held = testutil::addObject(*parent, "Held");  // inactive by its own flag
  testutil::addScript<ObjectProbe>(*parent, "ObjectProbe");
  testutil::addScript<ObjectProbe>(*child, "ObjectProbe");
  testutil::addScript<ObjectProbe>(*held, "ObjectProbe");
  // Switched off before the wake, so Held gets neither hook then; its awake is put off until it
  // first becomes active, in the sixth step below.
  held->setActive(false);
  testutil::wake(*parent);
  // A parent gets both its hooks before its child gets any.
  EXPECT_EQ(ObjectProbe::events, (Events{"awake Parent", "enable Parent", "awake Child", "enable Child"}));

  // The steps build on each other and must stay in this order. Child, switched off in the fourth,
  // is still off when Parent returns in the sixth, and the seventh enables it without a second
  // awake.
  struct Step {
    pw::SceneObject* obj;
    bool active;
    Events expected;
  } steps[] = {
      {parent, true, {}},                                    // already active
      {parent, false, {"disable Parent", "disable Child"}},  // Held was never enabled
      {parent, false, {}},
      {child, false, {}},  // under an inactive parent: nothing visible changes
      {held, true, {}},
      {parent, true, {"enable Parent", "awake Held", "enable Held"}},  // Child stays off
      {child, true, {"enable Child"}},
      {held, false, {"disable Held"}},
  };
  for (auto& s : steps) {
    ObjectProbe::events.clear();
    s.obj->setActive(s.active);
    EXPECT_EQ(ObjectProbe::events, s.expected) << s.obj->name() << " -> " << s.active;
    // The object's own flag changes even in steps that raise no hook.
    EXPECT_EQ(s.obj->activeSelf(), s.active);
  }
  EXPECT_TRUE(child->activeInHierarchy());
  parent->setActive(false);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
}

TEST(ObjectTransform, WorldPositionThroughScaledRotatedParents) {
  pw::SceneObject root("");
  auto* p = testutil::addObject(root, "P");
  p->setLocalPosition({100, 50, 0});
  p->setLocalRotation(90);
  p->setLocalScale({2, 3, 1});
  auto* c = testutil::addObject(*p, "C");
  c->setLocalPosition({10, 5, 7});
  c->setLocalRotation(30);
  // (10, 5) scaled to (20, 15), turned a quarter to (-15, 20), then moved.
  pw::Vec3 w = c->position();
  // The parent's (100, 50) plus (-15, 20) gives (85, 70). The child's own 30 degrees turn it about
  // its position and do not move it.
  EXPECT_NEAR(w.x, 85, 1e-3);
  EXPECT_NEAR(w.y, 70, 1e-3);
  EXPECT_EQ(w.z, 7);
  // Angles and scales add up through a uniformly scaled parent.
  p->setLocalScale({2, 2, 1});
  // 90 from the parent plus 30 of its own.
  EXPECT_NEAR(c->rotation(), 120, 1e-3);
  EXPECT_NEAR(c->lossyScale().x, 2, 1e-4);
  EXPECT_NEAR(c->lossyScale().y, 2, 1e-4);
  p->setLocalScale({2, 3, 1});

  // A rectangle's corners and centre honour the pivot.
  c->setLocalRotation(0);
  c->setSize({10, 20});
  // With the pivot at (0, 0) the object's position is the rectangle's first corner, so q[0] has to
  // equal the (85, 70) found above.
  c->setPivot({0, 0});
  pw::Vec2 q[4];
  c->worldCorners(q);
  pw::Vec2 centre = c->worldCenter();
  EXPECT_NEAR(q[0].x, 85, 1e-3);
  EXPECT_NEAR(q[0].y, 70, 1e-3);
  // The opposite corner, local (10, 20), scales to (20, 60) and turns to (-60, 20), which lands at
  // (25, 90).
  EXPECT_NEAR(q[2].x, 85 - 60, 1e-3);  // local +y turns to world -x, times 3
  EXPECT_NEAR(q[2].y, 70 + 20, 1e-3);
  // The centre is midway between opposite corners, here (55, 80), and not at the pivot.
  EXPECT_NEAR(centre.x, (q[0].x + q[2].x) / 2, 1e-3);
  EXPECT_NEAR(centre.y, (q[0].y + q[2].y) / 2, 1e-3);
}

TEST(ObjectTransform, SetPositionAndRotationRoundTrip) {
  pw::SceneObject root("");
  auto* g = testutil::addObject(root, "G");
  g->setLocalPosition({-40, 12, 0});
  g->setLocalScale({0.5f, 0.5f, 1});
  g->setLocalRotation(-35);
  auto* p = testutil::addObject(*g, "P");
  p->setLocalPosition({300, -20, 0});
  p->setLocalScale({-2, 1.5f, 1});  // mirrored
  p->setLocalRotation(70);
  auto* c = testutil::addObject(*p, "C");
  // Setting a world position has to undo both parents, including the uneven, mirrored scale. That
  // goes through float arithmetic, hence the loose tolerance on x and y; z meets only parents at
  // depth 0 with scale 1 and must come back exactly.
  for (pw::Vec3 target : {pw::Vec3{0, 0, 0}, pw::Vec3{960, 540, 3}, pw::Vec3{-123.5f, 77.25f, -1}}) {
    c->setPosition(target);
    pw::Vec3 back = c->position();
    EXPECT_NEAR(back.x, target.x, 1e-2);
    EXPECT_NEAR(back.y, target.y, 1e-2);
    EXPECT_EQ(back.z, target.z);
  }
  p->setLocalScale({2, 2, 1});  // a world angle is well defined without skew
  g->setLocalRotation(10);
  // The parents turn by 10 and 70, so the child needs a local angle of -35 to face 45.
  c->setRotation(45);
  EXPECT_NEAR(c->rotation(), 45, 1e-3);
}

}  // namespace
