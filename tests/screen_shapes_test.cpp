// Every shipped scene at four screen shapes: each button a child can reach
// lies wholly on the screen and clear of every other such button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "pollywick/object.h"
#include "pollywick/paths.h"
#include "pollywick/ui.h"
#include "tests/harness.h"

namespace {

struct Box {
  float x0, y0, x1, y1;
};

Box boxOf(const pw::SceneObject& o) {
  pw::Vec2 q[4];
  o.worldCorners(q);
  Box b{q[0].x, q[0].y, q[0].x, q[0].y};
  for (const pw::Vec2& p : q) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

pw::SceneObject* buttonOf(pw::SceneObject* o) {
  for (; o; o = o->parent())
    if (o->button) return o;
  return nullptr;
}

// Buttons on top at this moment: a touch at the centre reaches them. A page
// under a dialog, or a button hidden behind another, is not one a child can
// press, so it may sit where it likes.
std::vector<pw::SceneObject*> reachableButtons(Harness& run) {
  std::vector<pw::SceneObject*> out;
  pw::forEachObject(run.engine().root(), [&](pw::SceneObject& o) {
    if (!o.button || o.destroyed() || !o.activeInHierarchy() || !o.button->interactable) return;
    if (o.size().x <= 0 || o.size().y <= 0) return;
    if (buttonOf(run.engine().raycast(o.worldCenter())) == &o) out.push_back(&o);
  });
  return out;
}

std::string describe(const pw::SceneObject& o) {
  Box b = boxOf(o);
  return o.path() + " [" + std::to_string(static_cast<int>(b.x0)) + "," + std::to_string(static_cast<int>(b.y0)) +
         " .. " + std::to_string(static_cast<int>(b.x1)) + "," + std::to_string(static_cast<int>(b.y1)) + "]";
}

// Half a pixel each way: rounding, not layout.
constexpr float kSlack = 0.5f;

void checkButtons(Harness& run, int w, int h, const std::string& when) {
  SCOPED_TRACE(when);
  std::vector<pw::SceneObject*> buttons = reachableButtons(run);
  // Every screen has a way on (a tile, the house, a result button).
  EXPECT_FALSE(buttons.empty());
  for (pw::SceneObject* b : buttons) {
    Box r = boxOf(*b);
    EXPECT_TRUE(r.x0 >= -kSlack && r.y0 >= -kSlack && r.x1 <= w + kSlack && r.y1 <= h + kSlack)
        << describe(*b) << " leaves the " << w << "x" << h << " screen";
  }
  for (size_t i = 0; i < buttons.size(); ++i)
    for (size_t k = i + 1; k < buttons.size(); ++k) {
      Box a = boxOf(*buttons[i]), c = boxOf(*buttons[k]);
      float ox = std::min(a.x1, c.x1) - std::max(a.x0, c.x0);
      float oy = std::min(a.y1, c.y1) - std::max(a.y0, c.y0);
      EXPECT_FALSE(ox > kSlack && oy > kSlack) << describe(*buttons[i]) << " overlaps " << describe(*buttons[k]);
    }
}

const std::pair<int, int> kShapes[] = {{1920, 1080}, {1024, 768}, {2560, 1080}, {1080, 1920}};

std::vector<std::string> shippedScenes() {
  std::vector<std::string> out;
  for (const std::string& name : pw::SceneLoader::sceneNames())
    if (pw::findResource("scenes/" + name, {".json"}).rfind(POLLYWICK_TEST_FIXTURES, 0) != 0) out.push_back(name);
  return out;
}

TEST(ScreenShapes, EveryButtonOfEverySceneIsOnScreenAndClearOfTheOthers) {
  std::vector<std::string> names = shippedScenes();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names)
    for (auto [w, h] : kShapes) {
      SCOPED_TRACE(name + " at " + std::to_string(w) + "x" + std::to_string(h));
      HarnessOptions o;
      o.width = w;
      o.height = h;
      Harness run("", o);
      ASSERT_TRUE(run.load(name));
      run.advance(1.0);
      checkButtons(run, w, h, "playing");
      // The result layers every game shares, with their buttons out.
      for (const char* layer : {"Canvas/WinLayer", "Canvas/LoseLayer"}) {
        pw::SceneObject* l = run.object(layer);
        if (!l) continue;
        Harness shown("", o);
        ASSERT_TRUE(shown.load(name));
        shown.frame();
        shown.object(layer)->setActive(true);
        shown.advance(6.0);  // past the layer's wait before its buttons
        checkButtons(shown, w, h, layer);
      }
    }
}

// Dialogs and pickers that open over a scene, with their buttons out.
TEST(ScreenShapes, DialogsFitEveryShape) {
  struct Dialog {
    const char *scene, *target, *open, *arg;
  } dialogs[] = {{"MainMenu", "Menu", "openDifficultyScreen", "true"},
                 {"MainMenu", "Menu", "openRateDialog", ""},
                 {"Game4_Paint", "Game", "onClickSellos", ""},
                 {"ParentalScreen", "Helper", "openGDPRdialog", ""},
                 {"ParentalScreen", "Helper", "openRate", ""}};
  for (auto [w, h] : kShapes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    HarnessOptions o;
    o.width = w;
    o.height = h;
    for (const Dialog& d : dialogs) {
      Harness run("", o);
      ASSERT_TRUE(run.load(d.scene));
      run.frame();
      ASSERT_TRUE(run.call(d.target, d.open, d.arg));
      run.advance(0.5);
      checkButtons(run, w, h, std::string(d.scene) + " " + d.open);
    }
  }
}

// The menu keeps full-size tiles where there is room, in fewer columns.
TEST(ScreenShapes, MenuGridPicksItsColumnsForTheShape) {
  struct Case {
    int w, h, columns;
    float tilePixels;  // on screen; 0: whatever fits
  } cases[] = {{1920, 1080, 6, 250}, {2560, 1080, 6, 250}, {1024, 768, 4, 0}, {1080, 1920, 3, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    HarnessOptions o;
    o.width = c.w;
    o.height = c.h;
    Harness run("MainMenu", o);
    run.frame();
    pw::SceneObject* games = run.object("Canvas/Games");
    ASSERT_TRUE(games && games->grid);
    EXPECT_EQ(games->grid->chosenColumns, c.columns);
    Box tile = boxOf(*run.object("Canvas/Games/Game1"));
    if (c.tilePixels > 0) EXPECT_NEAR(tile.x1 - tile.x0, c.tilePixels, 1.f);
    // Larger than the plain scaled-down tile (133 px at 1024x768).
    else
      EXPECT_GT(tile.x1 - tile.x0, 250.f * 1024 / 1920 + 10);
    // Reading order: Game2 right of Game1, and the next row below.
    Box second = boxOf(*run.object("Canvas/Games/Game2"));
    Box below = boxOf(*run.object("Canvas/Games/Game" + std::to_string(c.columns + 1)));
    EXPECT_GT(second.x0, tile.x1);
    EXPECT_LT(below.y1, tile.y0);
    EXPECT_NEAR(below.x0, tile.x0, 1.f);
  }
}

}  // namespace
