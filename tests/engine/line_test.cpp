// The line drawer: points set by index, and a polyline drawn in world
// pixels, closed when it loops.
#include <gtest/gtest.h>

#include "pollywick/line.h"
#include "pollywick/object.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace {

// The line is checked first as a bare list of points, then as drawn in a scene rendered at 400 by
// 200. The drawing tests change points or the loop flag, take a screenshot and look for red at
// chosen pixels, with world y found at row 200 - y.
TEST(Line, PointsAreSetByIndexWithinTheCount) {
  pw::LineDrawer l;
  EXPECT_EQ(l.positionCount(), 0);
  l.setPosition(0, {1, 1, 0});  // nothing to set yet
  EXPECT_EQ(l.positionCount(), 0);
  l.setPositionCount(3);
  l.setPosition(0, {1, 2, 0});
  // Index 1 is left out on purpose: it must read as zero after growing. Indices 3 and -1 lie just
  // outside 0..2 and change nothing.
  l.setPosition(2, {5, 6, 0});
  l.setPosition(3, {9, 9, 0});
  l.setPosition(-1, {9, 9, 0});
  EXPECT_EQ(l.points, (std::vector<pw::Vec3>{{1, 2, 0}, {0, 0, 0}, {5, 6, 0}}));
  l.setPositionCount(2);  // shrinking keeps the first ones
  EXPECT_EQ(l.points, (std::vector<pw::Vec3>{{1, 2, 0}, {0, 0, 0}}));
  // A negative count empties the line.
  l.setPositionCount(-4);
  EXPECT_EQ(l.positionCount(), 0);
}

TEST(Line, DrawsThroughItsPointsAndClosesWhenLooping) {
  HarnessOptions o;
  o.width = 400;
  o.height = 200;
  Harness h("TestLine", o);
  pw::SceneObject* path = h.object("Path");
  ASSERT_NE(path->line, nullptr);
  EXPECT_EQ(path->line->positionCount(), 3);
  EXPECT_TRUE(path->line->loop);
  EXPECT_FLOAT_EQ(path->line->width, 10);
  auto shot = [&] {
    testutil::Picture p;
    std::string file = (h.tempDir() / "line.png").string();
    EXPECT_TRUE(h.engine().screenshot(file));
    EXPECT_TRUE(p.load(file));
    return p;
  };
  // File rows count down from the top: world y 50 is row 150.
  testutil::Picture p = shot();
  EXPECT_TRUE(testutil::reddish(p.at(200, 150))) << "on the first segment";
  // A width of 10 reaches 5 to each side of row 150, so row 135 is clear of it.
  EXPECT_FALSE(testutil::reddish(p.at(200, 135))) << "beside it";
  EXPECT_TRUE(testutil::reddish(p.at(125, 200 - 115))) << "on the closing segment";
  EXPECT_FALSE(testutil::reddish(p.at(200, 100))) << "inside is not filled";

  path->line->loop = false;
  // Moving the middle point takes the first segment away from (200, 150), which must then be
  // background again.
  path->line->setPosition(1, {350, 150, 0});
  p = shot();
  EXPECT_FALSE(testutil::reddish(p.at(125, 200 - 115)));
  EXPECT_FALSE(testutil::reddish(p.at(200, 150)));
  // This pixel was the unfilled inside before, so red here can only come from the move.
  EXPECT_TRUE(testutil::reddish(p.at(200, 200 - 100))) << "the moved segment";
}

TEST(Line, PointsBehindTheScreenAndTheirSegmentsAreNotDrawn) {
  HarnessOptions o;
  o.width = 400;
  o.height = 200;
  Harness h("TestLine", o);
  pw::LineDrawer& l = *h.object("Path")->line;
  l.loop = false;
  auto shot = [&] {
    testutil::Picture p;
    std::string file = (h.tempDir() / "line.png").string();
    EXPECT_TRUE(h.engine().screenshot(file));
    EXPECT_TRUE(p.load(file));
    return p;
  };
  // The games hide a line by moving its points to (0, 0, -10).
  l.points = {{0, 0, -10}, {0, 0, -10}, {0, 0, -10}};
  testutil::Picture p = shot();
  // If only x and y counted, the three points would leave a dot at the bottom left, where this
  // pixel lies.
  EXPECT_FALSE(testutil::reddish(p.at(2, 197))) << "no dot left in the corner";
  l.points = {{50, 50, 0}, {350, 50, -10}, {350, 150, 0}};
  p = shot();
  EXPECT_TRUE(testutil::reddish(p.at(50, 150))) << "the point in front";
  // Halfway between (50, 50) and (350, 50), where a segment that ignored depth would pass.
  EXPECT_FALSE(testutil::reddish(p.at(200, 150))) << "a segment to a hidden point";
  EXPECT_FALSE(testutil::reddish(p.at(350, 100))) << "and from it";
  // Both end points keep their own dot although neither has a segment left.
  EXPECT_TRUE(testutil::reddish(p.at(350, 50))) << "the last point";
}

}  // namespace
