// What changed between two frames: the boxes an item leaves and enters, the
// whole screen where order changed or too much did, and few boxes however
// many items moved.
#include "engine/render/damage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pw::render::Box;
using pw::render::Damage;
using Item = Damage::Item;

constexpr int kW = 1000, kH = 800;

// Whether every pixel of `b` lies in one of the boxes.
bool covered(const Damage& d, const Box& b) {
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) {
      bool in = false;
      for (const Box& c : d.boxes()) in = in || (x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1);
      if (!in) return false;
    }
  return true;
}

Damage after(const std::vector<Item>& first, const std::vector<Item>& second) {
  Damage d;
  d.update(first, kW, kH);
  EXPECT_TRUE(d.whole());  // nothing known before the first
  d.update(second, kW, kH);
  return d;
}

TEST(RenderDamage, AChangedItemMarksWhereItWasAndWhereItIs) {
  const Item back{1, 10, {0, 0, kW, kH}};
  const Item still{2, 20, {500, 500, 600, 600}};
  struct Case {
    const char* name;
    Item was, is;
  };
  for (const Case& c : {Case{"moved", {3, 30, {10, 10, 60, 60}}, {3, 30, {200, 100, 250, 150}}},
                        Case{"changed look", {3, 30, {10, 10, 60, 60}}, {3, 31, {10, 10, 60, 60}}},
                        Case{"grew", {3, 30, {10, 10, 60, 60}}, {3, 31, {0, 0, 90, 90}}}}) {
    Damage d = after({back, c.was, still}, {back, c.is, still});
    ASSERT_FALSE(d.whole()) << c.name;
    EXPECT_TRUE(covered(d, c.was.box)) << c.name;
    EXPECT_TRUE(covered(d, c.is.box)) << c.name;
    EXPECT_LT(d.area(), 4 * (c.was.box.area() + c.is.box.area())) << c.name;
  }
}

TEST(RenderDamage, ItemsThatComeOrGoMarkTheirBoxAndStillOnesNothing) {
  const Item back{1, 10, {0, 0, kW, kH}};
  const Item gone{2, 20, {100, 100, 150, 150}}, come{3, 30, {700, 600, 760, 640}};
  Damage d = after({back, gone}, {back, come});
  EXPECT_TRUE(covered(d, gone.box));
  EXPECT_TRUE(covered(d, come.box));
  d.update({back, come}, kW, kH);
  EXPECT_TRUE(d.none());
  EXPECT_EQ(d.area(), 0);
}

TEST(RenderDamage, ItemsThatSwapPlacesChangeTheWholeScreen) {
  const Item a{1, 10, {0, 0, 100, 100}}, b{2, 20, {50, 50, 150, 150}}, c{3, 30, {600, 600, 700, 700}};
  EXPECT_TRUE(after({a, b, c}, {b, a, c}).whole());
  EXPECT_FALSE(after({a, b, c}, {a, c}).whole());  // one gone: the others keep their order
}

TEST(RenderDamage, MuchChangedIsTheWholeScreenAndTheSizeOfTheOutputToo) {
  Damage d = after({{1, 1, {0, 0, 900, 700}}}, {{1, 2, {0, 0, 900, 700}}});
  EXPECT_TRUE(d.whole());
  EXPECT_EQ(d.area(), long{kW} * kH);
  Damage resized;
  resized.update({{1, 1, {0, 0, 10, 10}}}, kW, kH);
  resized.update({{1, 1, {0, 0, 10, 10}}}, kW + 1, kH);
  EXPECT_TRUE(resized.whole());
  resized.update({{1, 1, {0, 0, 10, 10}}}, kW + 1, kH);
  resized.forget();
  resized.update({{1, 1, {0, 0, 10, 10}}}, kW + 1, kH);
  EXPECT_TRUE(resized.whole());
}

TEST(RenderDamage, ManyMovingItemsMakeFewBoxesThatCoverThemAll) {
  std::vector<Item> first, second;
  for (uint64_t i = 0; i < 60; ++i) {
    const int x = static_cast<int>(i % 10) * 95, y = static_cast<int>(i / 10) * 130;
    first.push_back({i, 1, {x, y, x + 30, y + 30}});
    second.push_back({i, 1, {x + 5, y + 8, x + 35, y + 38}});
  }
  Damage d = after(first, second);
  ASSERT_FALSE(d.whole());
  EXPECT_LE(d.boxes().size(), Damage::kMostBoxes);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_TRUE(covered(d, first[i].box)) << i;
    EXPECT_TRUE(covered(d, second[i].box)) << i;
  }
}

TEST(RenderDamage, BoxesAreHeldToTheScreenAndExtraDamageJoinsTheNextUpdate) {
  Damage d = after({{1, 1, {-50, -50, 20, 20}}}, {{1, 2, {-50, -50, 20, 20}}});
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.boxes()[0], (Box{0, 0, 20, 20}));
  d.add({300, 700, 700, 790});  // the toast, drawn over this frame
  d.update({{1, 2, {-50, -50, 20, 20}}}, kW, kH);
  EXPECT_TRUE(covered(d, {300, 700, 700, 790}));
  d.update({{1, 2, {-50, -50, 20, 20}}}, kW, kH);
  EXPECT_TRUE(d.none());
}

// Most of the screen moved by whole pixels: a scroll, whose boxes cover the
// strip that came in and every item that did not move with it, where it was
// moved and where it is; a picture sliding in a box that stays marks where the
// box and its moved pixels differ. A little moving is no scroll.
TEST(RenderDamage, MostOfTheScreenMovingTheSameIsAScroll) {
  auto moving = [](uint64_t key, Box b, int x, int y) {
    Item it{key, key * 10 + static_cast<uint64_t>(x * 1000 + y), b};
    it.still = key * 7;
    it.atX = x;
    it.atY = y;
    return it;
  };
  const Item bar{9, 90, {300, 20, 700, 60}};  // still, over the moving ones
  struct Case {
    const char* name;
    std::vector<Item> first, second;
    Damage::Shift shift;
    std::vector<Box> marked;
  };
  Item water = moving(1, {0, 0, kW, kH}, 0, 0), slid = moving(1, {0, 0, kW, kH}, -3, 0);
  water.slides = slid.slides = true;
  const Case cases[] = {
      {"rolling down",
       {moving(1, {0, -800, kW, 800}, 0, -800), moving(2, {100, 300, 200, 400}, 100, 300), bar},
       {moving(1, {0, -796, kW, 804}, 0, -796), moving(2, {100, 304, 200, 404}, 100, 304), bar},
       {0, 4},
       {{0, 0, kW, 4}, bar.box, bar.box.moved(0, 4)}},
      {"sliding left", {water, bar}, {slid, bar}, {-3, 0}, {{kW - 3, 0, kW, kH}, bar.box, bar.box.moved(-3, 0)}},
  };
  for (const Case& c : cases) {
    Damage d = after(c.first, c.second);
    ASSERT_FALSE(d.whole()) << c.name;
    EXPECT_EQ(d.shift().dx, c.shift.dx) << c.name;
    EXPECT_EQ(d.shift().dy, c.shift.dy) << c.name;
    for (const Box& b : c.marked) EXPECT_TRUE(covered(d, b)) << c.name;
    EXPECT_LT(d.area(), long{kW} * kH / 5) << c.name;
  }
  // One small picture moving is drawn where it changed, not scrolled.
  Damage d = after({moving(2, {100, 300, 200, 400}, 100, 300), bar}, {moving(2, {100, 304, 200, 404}, 100, 304), bar});
  EXPECT_FALSE(d.shift());
  EXPECT_FALSE(d.whole());
}

}  // namespace
