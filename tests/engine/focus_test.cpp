// The focus: where it starts, how arrows, Tab and scanning move it, what a
// press does (a finger down and up on it), layers that take it and give it
// back, carrying a piece to a drop, the way back, the brush cursor, the
// spoken word and the ring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "pollywick/focus.h"
#include "pollywick/object.h"
#include "pollywick/script.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"
#include "tests/harness.h"

namespace {

// Logs the buttons' calls and the fingers the focus holds down.
struct FocusProbe : pw::Script {
  static std::vector<std::string> seen;
  void click(std::string n) { seen.push_back("click " + n); }
  void down(std::string n) { seen.push_back("down " + n); }
  void up(std::string n) { seen.push_back("up " + n); }
  void update() override {
    const char* phases[] = {"began", "moved", "still", "ended", "cancelled"};
    for (const pw::Touch& t : pw::input().touches())
      if (t.fingerId == pw::Input::kFocusFinger && t.phase != pw::TouchPhase::Stationary)
        seen.push_back(std::string("finger ") + phases[static_cast<int>(t.phase)] + " " +
                       std::to_string(static_cast<int>(t.position.x)) + "," +
                       std::to_string(static_cast<int>(t.position.y)));
  }
};
std::vector<std::string> FocusProbe::seen;
const bool registered = pw::ScriptClass<FocusProbe>("FocusProbe")
                            .method("click", &FocusProbe::click)
                            .method("down", &FocusProbe::down)
                            .method("up", &FocusProbe::up);

using Seen = std::vector<std::string>;

struct FocusTest : ::testing::Test {
  Harness h{"TestFocus"};
  void SetUp() override {
    FocusProbe::seen.clear();
    h.frame();
  }
  std::string at() {
    std::string p = h.focus();
    return p.substr(p.rfind('/') + 1);
  }
};

TEST_F(FocusTest, StartsOnTheMarkedObjectAndArrowsMoveTowardsWhatLiesThatWay) {
  EXPECT_EQ(at(), "B1");
  struct Step {
    const char* key;
    const char* to;
  } steps[] = {
      {"right", "B2"}, {"right", "B3"}, {"right", "B3"},  // the last of its group: the pieces are not that way
      {"up", "A3"},    {"up", "A3"},                      // nothing above: it stays
      {"right", "B1"},                                    // past the row's end: on to what follows in its group
      {"up", "A1"},    {"right", "A2"}, {"down", "B2"},
      {"left", "B1"},  {"left", "P2"},  // down and to the left is that way too
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(h.key(s.key));
    EXPECT_EQ(at(), s.to) << "after " << s.key;
  }
  // Nothing was pressed on the way.
  EXPECT_EQ(FocusProbe::seen, Seen{});
}

TEST_F(FocusTest, TabStepsInSceneOrderWithTheWayBackLastAndWraps) {
  std::vector<std::string> order;
  for (int i = 0; i < 10; ++i) {
    order.push_back(at());
    h.key("tab");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"B1", "B2", "B3", "P1", "P2", "Back", "A1", "A2", "A3", "B1"}));
  // Shift+Tab goes back the same way, past the first to the last.
  for (const char* expect : {"B1", "A3", "A2", "A1", "Back"}) {
    pw::inputDevice().key(pw::Key::Tab, true, /*shift=*/true);
    h.frame();
    pw::inputDevice().key(pw::Key::Tab, false, true);
    h.frame();
    EXPECT_EQ(at(), expect);
  }
}

TEST_F(FocusTest, APressIsAFingerDownAndItsReleaseAFingerUpOnTheFocus) {
  h.keyDown("enter");
  h.advance(0.5);
  EXPECT_EQ(FocusProbe::seen, (Seen{"down B1", "finger began 600,500"}));
  // Held: the focus does not move under a held finger.
  h.key("right");
  EXPECT_EQ(at(), "B1");
  h.keyUp("enter");
  h.frame();
  EXPECT_EQ(FocusProbe::seen, (Seen{"down B1", "finger began 600,500", "up B1", "click B1", "finger ended 600,500"}));
  FocusProbe::seen.clear();
  h.key("space");
  EXPECT_EQ(FocusProbe::seen, (Seen{"down B1", "finger began 600,500", "up B1", "click B1", "finger ended 600,500"}));
}

TEST_F(FocusTest, AFingerStillHeldByAPressIsLiftedWithItsScene) {
  for (const char* what : {"held", "carried"}) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(h.load("TestFocus"));
    h.frame();
    if (std::string(what) == "carried") {
      ASSERT_TRUE(h.tabTo("Canvas/Pieces/P1"));
    }
    h.keyDown("enter");
    h.frame();
    ASSERT_NE(pw::input().touch(pw::Input::kFocusFinger), nullptr);
    ASSERT_TRUE(h.load("TestFocus"));
    h.advance(3.0 / 64);
    EXPECT_EQ(pw::input().touch(pw::Input::kFocusFinger), nullptr);
    h.keyUp("enter");
    h.frame();
  }
}

TEST_F(FocusTest, ALayerOnTopTakesTheFocusToItsFirstAndGivesItBackWhenItGoes) {
  h.key("right");
  ASSERT_EQ(at(), "B2");
  pw::SceneObject* dialog = h.object("Canvas/Dialog");
  dialog->setActive(true);
  h.frame();
  EXPECT_EQ(at(), "D1");
  // Only the layer's buttons: what it covers cannot take the focus.
  for (int i = 0; i < 4; ++i) {
    h.key("tab");
    EXPECT_TRUE(at() == "D1" || at() == "D2") << at();
  }
  dialog->setActive(false);
  h.frame();
  EXPECT_EQ(at(), "B2");
}

TEST_F(FocusTest, EscapePressesTheWayBackOfTheTopLayer) {
  h.key("escape");
  h.frame();
  EXPECT_EQ(FocusProbe::seen, (Seen{"down Back", "up Back", "click Back"}));
  FocusProbe::seen.clear();
  h.object("Canvas/Dialog")->setActive(true);
  h.frame();
  h.key("escape");
  h.frame();
  EXPECT_EQ(FocusProbe::seen, (Seen{"down D2", "up D2", "click D2"}));
}

TEST_F(FocusTest, APieceIsCarriedToADropAndLetGoThere) {
  for (int i = 0; i < 3; ++i) h.key("tab");
  ASSERT_EQ(at(), "P1");
  h.key("enter");  // picked up: the finger stays down
  EXPECT_EQ(FocusProbe::seen, (Seen{"finger began 300,180"}));
  // While it is carried the focus moves among the drops and the piece itself.
  std::vector<std::string> order;
  for (int i = 0; i < 3; ++i) {
    h.key("tab");
    order.push_back(at());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"T1", "T2", "P1"}));
  h.key("right");
  ASSERT_EQ(at(), "T1");
  h.key("enter");
  h.frame();
  // Moved there in one frame, let go in the next, as a finger would.
  EXPECT_EQ(FocusProbe::seen, (Seen{"finger began 300,180", "finger moved 1000,180", "finger ended 1000,180"}));
  // The focus goes back to the piece, and drops alone take it no more.
  EXPECT_EQ(at(), "P1");
  h.key("tab");
  EXPECT_EQ(at(), "P2");

  // Escape puts a carried piece back where it was picked up.
  FocusProbe::seen.clear();
  h.key("enter");
  h.key("right");
  h.key("escape");
  h.frame();
  EXPECT_EQ(FocusProbe::seen, (Seen{"finger began 300,380", "finger ended 300,380"}));
  EXPECT_EQ(at(), "P2");
}

TEST_F(FocusTest, AFocusThatGoesAwayPassesToTheNearest) {
  h.key("right");
  h.key("right");
  ASSERT_EQ(at(), "B3");
  h.object("Canvas/Grid/B3")->setActive(false);
  h.frame();
  EXPECT_EQ(at(), "A3");                           // 300 above, nearer than B2 360 to the left
  h.object("Canvas/Grid/A3")->image->color.a = 0;  // nothing to see
  h.frame();
  EXPECT_EQ(at(), "A2");
}

TEST_F(FocusTest, ScanningStepsByItselfWaitsForAHeldSwitchAndStartsAgainAfterAPress) {
  pw::settings().setInt(pw::kScanKey, 1);
  pw::settings().setInt(pw::kScanSpeedKey, 1000);
  EXPECT_TRUE(pw::scanning());
  EXPECT_EQ(at(), "B1");
  h.advance(1.0);
  EXPECT_EQ(at(), "B2");
  h.advance(1.0);
  EXPECT_EQ(at(), "B3");
  // A held switch holds the step, however long.
  h.keyDown("space");
  h.advance(3.0);
  EXPECT_EQ(at(), "B3");
  h.keyUp("space");
  h.advance(0.5);
  EXPECT_EQ(at(), "B3");  // a whole step after the press
  h.advance(0.5);
  EXPECT_EQ(at(), "P1");
  EXPECT_EQ(FocusProbe::seen[0], "down B3");

  // Out-of-range speeds are held to 1 .. 3 s.
  pw::settings().setInt(pw::kScanSpeedKey, 60000);
  h.advance(2.9);
  EXPECT_EQ(at(), "P1");
  h.advance(0.2);
  EXPECT_EQ(at(), "P2");
}

TEST_F(FocusTest, TheWordOfWhatTheFocusComesToIsSpoken) {
  pw::audio().played().clear();
  h.key("up");  // B1 to A1: no word
  EXPECT_TRUE(pw::audio().played().empty());
  h.key("right");  // A2 has one
  ASSERT_EQ(at(), "A2");
  ASSERT_EQ(pw::audio().played().size(), 1u);
  EXPECT_EQ(pw::audio().played()[0].clip, "sounds/test_tone");
}

TEST_F(FocusTest, TheRingShowsFromTheFirstKeyUntilAFingerTouches) {
  EXPECT_FALSE(h.engine().focus().ring(h.engine()).shown);
  h.key("right");
  pw::Focus::Ring r = h.engine().focus().ring(h.engine());
  ASSERT_TRUE(r.shown);
  // Round the button, a gap outside it.
  EXPECT_LT(r.min.x, 960 - 100);
  EXPECT_GT(r.max.x, 960 + 100);
  // Drawn over the frame: the light band shows beside the button, where the
  // background was.
  h.engine().render();
  const long band = h.engine().renderer()->pixelAt({960, r.max.y + 12});
  EXPECT_EQ(band, 0xFFD23F) << std::hex << band;
  h.tap("Canvas/Grid/A1");
  EXPECT_FALSE(h.engine().focus().ring(h.engine()).shown);
}

TEST(FocusCursor, ArrowsMoveTheBrushAndAHeldPressDrawsWithIt) {
  Harness h("TestFocusCursor");
  FocusProbe::seen.clear();
  h.frame();
  ASSERT_EQ(h.focus(), "Canvas/Paper");
  pw::Vec2 start = h.engine().focus().cursor();
  h.keyDown("enter");
  h.frame();
  h.keyDown("right");
  h.advance(0.25);
  h.keyUp("right");
  h.keyUp("enter");
  h.frame();
  pw::Vec2 end = h.engine().focus().cursor();
  EXPECT_NEAR(end.x - start.x, 700 * 0.25, 12);  // reference units a second, at 1080p
  EXPECT_EQ(end.y, start.y);
  ASSERT_GE(FocusProbe::seen.size(), 3u);
  EXPECT_EQ(FocusProbe::seen.front(), "finger began 960,540");
  EXPECT_EQ(FocusProbe::seen[1].rfind("finger moved", 0), 0u);
  EXPECT_EQ(FocusProbe::seen.back().rfind("finger ended", 0), 0u);
  // The arrows stay on the paper; Tab leaves it, and the brush stays inside it.
  h.key("right");
  EXPECT_EQ(h.focus(), "Canvas/Paper");
  h.keyDown("right");
  h.advance(3);
  h.keyUp("right");
  EXPECT_LE(h.engine().focus().cursor().x, 960 + 500);
  h.key("tab");
  EXPECT_EQ(h.focus(), "Canvas/Tool");
}

}  // namespace
