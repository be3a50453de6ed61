// The game kit where its edges matter: a progress bar never leaves 0..1 and
// wins at 1, and only a name of plain digits is a number.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/tree.h"
#include "pollywick/kit.h"
#include "pollywick/ui.h"

namespace {

TEST(Kit, ProgressIsHeldWithinZeroAndOneAndWinsAtOne) {
  struct Case {
    float from, delta, to;
    bool full;
  } cases[] = {
      {0.95f, 0.1f, 1, true},    // past the top gives 1
      {0.05f, -0.1f, 0, false},  // below the bottom gives 0
      {0.5f, 0.5f, 1, true},     // exactly 1 wins
      {1, -0.25f, 0.75f, false},
      // A scene's value outside 0..1 comes within at the first change.
      {1.5f, 0, 1, true},
      {-2, 0.1f, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " + " + std::to_string(c.delta));
    pw::SceneObject bar("Bar");
    pw::SceneTree::make(bar.image).fillAmount = c.from;
    pw::addProgress(&bar, c.delta);
    EXPECT_FLOAT_EQ(bar.image->fillAmount, c.to);
    EXPECT_EQ(pw::progressFull(&bar), c.full);
  }
  // A game whose scene has no bar neither fails nor ever wins by it.
  pw::SceneObject none("NoBar");
  pw::addProgress(&none, 2);
  EXPECT_FALSE(pw::progressFull(&none));
  EXPECT_FALSE(pw::progressFull(nullptr));
}

TEST(Kit, OnlyANameOfPlainDigitsWithinAnIntIsANumber) {
  struct Case {
    const char* name;
    int number;
  } cases[] = {
      {"7", 7},
      {"0", 0},
      {"012", 12},
      {"2147483647", 2147483647},
      {"", -1},
      {"Texto", -1},
      {"3a", -1},
      {"-3", -1},
      {"+3", -1},
      {" 3", -1},
      {"3 ", -1},
      {"2147483648", -1},            // one past the largest int
      {"99999999999999999999", -1},  // far past it
  };
  for (const Case& c : cases) EXPECT_EQ(pw::nameNumber(c.name), c.number) << '"' << c.name << '"';
}

}  // namespace
