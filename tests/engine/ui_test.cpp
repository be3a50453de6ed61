// The canvas and buttons: the 1920x1080 reference scaled to the screen,
// anchored objects kept on screen, and which button a finger presses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "pollywick/object.h"
#include "pollywick/script.h"
#include "pollywick/ui.h"
#include "tests/harness.h"

namespace {

struct UiProbe : pw::Script {
  static std::vector<std::string> seen;
  void click(std::string n) { seen.push_back("click " + n); }
  void down(std::string n) { seen.push_back("down " + n); }
  void up(std::string n) { seen.push_back("up " + n); }
};
std::vector<std::string> UiProbe::seen;
const bool registered = pw::ScriptClass<UiProbe>("UiProbe")
                            .method("click", &UiProbe::click)
                            .method("down", &UiProbe::down)
                            .method("up", &UiProbe::up);

using Seen = std::vector<std::string>;

using Rect = pw::Bounds;
Rect worldRect(const pw::SceneObject& o) { return o.worldBounds(); }

TEST(Layout, CanvasScalesTheReferenceAndAnchorsHoldAtEverySize) {
  HarnessOptions first;
  first.width = 1920;
  first.height = 1080;
  Harness h("TestLayout", first);
  struct Size {
    int w, h;
    float scale;
  } sizes[] = {{1920, 1080, 1.f}, {1280, 720, 2.f / 3.f}, {1024, 768, 1024.f / 1920.f}, {1920, 1080, 1.f}};
  const char* corners[] = {"BottomLeft", "BottomRight", "TopLeft", "TopRight"};
  for (auto sz : sizes) {
    SCOPED_TRACE(std::to_string(sz.w) + "x" + std::to_string(sz.h));
    h.engine().resize(sz.w, sz.h);  // a window resize: laid out again next frame
    h.frame();
    float s = sz.scale, W = static_cast<float>(sz.w), H = static_cast<float>(sz.h);
    EXPECT_NEAR(h.engine().canvasScale(), s, 1e-5);
    for (auto& child : h.object("Canvas")->children()) {
      Rect r = worldRect(*child);
      EXPECT_GE(r.min.x, -0.5f) << child->name();
      EXPECT_GE(r.min.y, -0.5f) << child->name();
      EXPECT_LE(r.max.x, W + 0.5f) << child->name();
      EXPECT_LE(r.max.y, H + 0.5f) << child->name();
    }
    // Each corner button keeps its margin (scaled) from its own corner.
    float m = 20 * s;
    Rect bl = worldRect(*h.object("Canvas/BottomLeft")), tr = worldRect(*h.object("Canvas/TopRight"));
    EXPECT_NEAR(bl.min.x, m, 0.01);
    EXPECT_NEAR(bl.min.y, m, 0.01);
    EXPECT_NEAR(tr.max.x, W - m, 0.01);
    EXPECT_NEAR(tr.max.y, H - m, 0.01);
    EXPECT_NEAR(tr.max.x - tr.min.x, 100 * s, 0.01);
    pw::Vec2 c = h.object("Canvas/Centre")->worldCenter();
    EXPECT_NEAR(c.x, W / 2, 0.01);
    EXPECT_NEAR(c.y, H / 2, 0.01);
    Rect frame = worldRect(*h.object("Canvas/Frame"));
    EXPECT_NEAR(frame.min.x, m, 0.01);
    EXPECT_NEAR(frame.max.y, H - m, 0.01);
    Rect bar = worldRect(*h.object("Canvas/TopBar"));
    EXPECT_NEAR(bar.max.y, H - m, 0.01);
    EXPECT_NEAR(bar.max.y - bar.min.y, 120 * s, 0.01);
    EXPECT_NEAR(bar.max.x - bar.min.x, W - 2 * m, 0.01);
    // And a finger on each corner button presses that button.
    for (const char* name : corners) {
      UiProbe::seen.clear();
      h.tap(std::string("Canvas/") + name);
      EXPECT_EQ(UiProbe::seen, Seen{std::string("click ") + name});
    }
  }
}

struct Buttons : ::testing::Test {
  Harness h{"TestUi"};
  pw::Vec2 centre{960, 540};  // 1920x1080: canvas units are pixels
  void SetUp() override {
    h.frame();
    UiProbe::seen.clear();
  }
  void touch(pw::Vec2 down, pw::Vec2 up) {
    pw::inputDevice().pointerDown(1, down);
    h.frame();
    pw::inputDevice().pointerMove(1, up);
    h.frame();
    pw::inputDevice().pointerUp(1, up);
    h.frame();
  }
};

TEST_F(Buttons, TheTopmostTargetUnderTheFingerGetsTheClick) {
  struct Case {
    pw::Vec2 at;
    Seen expected;
  } cases[] = {
      {{centre.x + 50, centre.y}, {"down Over", "up Over", "click Over"}},  // both under it: the later sibling
      {{centre.x + 250, centre.y}, {"down Over", "up Over", "click Over"}},
      {{centre.x - 150, centre.y}, {"click Under"}},  // under a picture that lets touches through
      {{centre.x + 350, centre.y}, {}},               // beside every button
      {{100, 100}, {}},                               // not interactable
      {{1820, 100}, {}},                              // a label is not a target
  };
  for (auto& c : cases) {
    UiProbe::seen.clear();
    touch(c.at, c.at);
    EXPECT_EQ(UiProbe::seen, c.expected) << c.at.x << "," << c.at.y;
  }
  // Sibling order decides: moved to the back, the other button wins.
  h.object("Canvas/Over")->setSiblingIndex(0);
  UiProbe::seen.clear();
  touch({centre.x + 50, centre.y}, {centre.x + 50, centre.y});
  EXPECT_EQ(UiProbe::seen, Seen{"click Under"});
}

TEST_F(Buttons, PressSquashesAndReleaseOutsideDoesNotClick) {
  pw::SceneObject* over = h.object("Canvas/Over");
  pw::Vec2 on{centre.x + 250, centre.y};
  pw::inputDevice().pointerDown(1, on);
  h.frame();
  EXPECT_FLOAT_EQ(over->localScale().x, 0.9f);
  EXPECT_TRUE(over->button->pressed);
  EXPECT_EQ(UiProbe::seen, Seen{"down Over"});
  pw::inputDevice().pointerMove(1, {100, 1000});  // slides off before lifting
  h.frame();
  pw::inputDevice().pointerUp(1, {100, 1000});
  h.frame();
  EXPECT_EQ(UiProbe::seen, (Seen{"down Over", "up Over"}));
  EXPECT_FLOAT_EQ(over->localScale().x, 1.f);
  EXPECT_FALSE(over->button->pressed);

  // Hidden while held: released without a click, and the scale comes back.
  UiProbe::seen.clear();
  pw::inputDevice().pointerDown(1, on);
  h.frame();
  over->setActive(false);
  pw::inputDevice().pointerUp(1, on);
  h.frame();
  EXPECT_EQ(UiProbe::seen, (Seen{"down Over", "up Over"}));
  EXPECT_FLOAT_EQ(over->localScale().x, 1.f);
}

}  // namespace
