// Input as games read it each frame: touch phases, events that arrive
// together, one-frame key presses and tilt from the arrow keys, the d-pad and
// a held finger.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/input.h"

namespace {

using P = pw::TouchPhase;
constexpr float kDt = 1.f / 64;

// "finger:phase@x,y" for every touch of the frame, in list order.
std::string frame(pw::Input& in) {
  in.beginFrame(kDt);
  std::string s;
  const char* names[] = {"began", "moved", "still", "ended", "cancelled"};
  for (auto& t : in.touches())
    s += (s.empty() ? "" : " ") + std::to_string(t.fingerId) + ":" + names[static_cast<int>(t.phase)] + "@" +
         std::to_string(static_cast<int>(t.position.x)) + "," + std::to_string(static_cast<int>(t.position.y));
  return s;
}

TEST(Input, AFingerGoesThroughItsPhasesOnePerFrame) {
  pw::Input in;
  in.pointerDown(1, {10, 20});
  EXPECT_EQ(frame(in), "1:began@10,20");
  EXPECT_EQ(frame(in), "1:still@10,20");
  in.pointerMove(1, {15, 25});
  EXPECT_EQ(frame(in), "1:moved@15,25");
  in.pointerMove(1, {15, 25});  // reported, but it did not move
  EXPECT_EQ(frame(in), "1:still@15,25");
  in.pointerUp(1, {16, 26});
  EXPECT_EQ(frame(in), "1:ended@16,26");
  EXPECT_EQ(frame(in), "");
  in.pointerDown(2, {1, 1});
  frame(in);
  in.pointerUp(2, {3, 3}, /*cancelled=*/true);
  EXPECT_EQ(frame(in), "2:cancelled@3,3");
  EXPECT_EQ(frame(in), "");
  in.pointerUp(7, {0, 0});  // never went down
  in.pointerMove(7, {0, 0});
  EXPECT_EQ(frame(in), "");
}

TEST(Input, EventsArrivingTogetherAreSpreadSoNoPhaseIsLost) {
  pw::Input in;
  // A quick tap: down and up before a frame.
  in.pointerDown(1, {5, 5});
  in.pointerUp(1, {6, 6});
  EXPECT_EQ(frame(in), "1:began@5,5");
  EXPECT_EQ(frame(in), "1:ended@6,6");
  EXPECT_EQ(frame(in), "");

  // Two fingers landing in one frame are both new in it.
  in.pointerDown(1, {10, 10});
  in.pointerDown(2, {20, 20});
  EXPECT_EQ(frame(in), "1:began@10,10 2:began@20,20");
  EXPECT_EQ(in.touchCount(), 2);
  ASSERT_NE(in.touch(2), nullptr);
  EXPECT_EQ(in.touch(2)->position, (pw::Vec2{20, 20}));
  EXPECT_EQ(in.touch(3), nullptr);

  // One lifts and lands again at once; the other moves.
  in.pointerUp(1, {10, 10});
  in.pointerDown(1, {30, 30});
  in.pointerMove(2, {25, 25});
  EXPECT_EQ(frame(in), "1:ended@10,10 2:moved@25,25");
  EXPECT_EQ(frame(in), "2:still@25,25 1:began@30,30");
}

TEST(Input, AKeyPressLastsOneFrameAndHoldingIsSeparate) {
  pw::Input in;
  in.keyDown(pw::Key::Left);
  in.keyHeld(pw::Key::Left, true);
  in.beginFrame(kDt);
  EXPECT_TRUE(in.getKeyDown(pw::Key::Left));
  EXPECT_FALSE(in.getKeyDown(pw::Key::Right));
  in.beginFrame(kDt);
  EXPECT_FALSE(in.getKeyDown(pw::Key::Left));
  EXPECT_TRUE(in.getKey(pw::Key::Left));
  in.keyHeld(pw::Key::Left, false);
  in.beginFrame(kDt);
  EXPECT_FALSE(in.getKey(pw::Key::Left));
}

TEST(Input, HeldArrowsTiltSmoothlyTowardsSixTenths) {
  struct Case {
    bool left, right;
    float stick;
    float target;
  } cases[] = {{false, true, 0, 0.6f},
               {true, false, 0, -0.6f},
               {true, true, 0, 0},
               {false, true, 0.3f, 0.9f},
               {false, true, 0.7f, 1.f}};
  for (auto c : cases) {
    pw::Input in;
    in.keyHeld(pw::Key::Left, c.left);
    in.keyHeld(pw::Key::Right, c.right);
    in.setStick(c.stick);
    in.beginFrame(kDt);
    float first = in.acceleration().x;
    EXPECT_LE(std::fabs(first), 4 * kDt + 1e-6) << "no jump in one frame";
    float last = first;
    for (int i = 0; i < 64; ++i) {
      in.beginFrame(kDt);
      float x = in.acceleration().x;
      EXPECT_LE(std::fabs(x - last), 4 * kDt + 1e-6);
      EXPECT_LE(std::fabs(x), std::fabs(c.target) + 1e-6) << "never past the target";
      last = x;
    }
    EXPECT_NEAR(last, c.target, 1e-5) << c.left << c.right << " stick " << c.stick;
  }
  // Let go: back to level.
  pw::Input in;
  in.keyHeld(pw::Key::Right, true);
  for (int i = 0; i < 64; ++i) in.beginFrame(kDt);
  in.keyHeld(pw::Key::Right, false);
  for (int i = 0; i < 64; ++i) in.beginFrame(kDt);
  EXPECT_NEAR(in.acceleration().x, 0, 1e-5);
}

TEST(Input, ARealOrScriptedTiltWinsOverTheKeys) {
  pw::Input device;
  device.setAccelerometer({0.25f, -0.9f, 0.1f});
  device.keyHeld(pw::Key::Left, true);
  device.beginFrame(kDt);
  EXPECT_EQ(device.acceleration(), (pw::Vec3{0.25f, -0.9f, 0.1f}));

  pw::Input scripted;
  scripted.setTiltOverride(-0.4f);
  scripted.keyHeld(pw::Key::Right, true);
  for (int i = 0; i < 10; ++i) scripted.beginFrame(kDt);
  EXPECT_FLOAT_EQ(scripted.acceleration().x, -0.4f);
}

// What stands in for the tilt without an accelerometer: the scene chooses
// whether held arrows and a finger on one half of the screen count.
TEST(Input, TiltSourcesAScenePicks) {
  using K = pw::Key;
  struct Case {
    const char* what;
    pw::TiltSources sources;
    bool arrowRight, padLeft;
    std::vector<float> fingersX;  // held touches, on a 1000-pixel-wide screen
    float target;
  } cases[] = {
      {"defaults: arrows count", {}, true, false, {}, 0.6f},
      {"defaults: a finger does not", {}, false, false, {200}, 0},
      {"arrows switched off", {false, false}, true, false, {}, 0},
      {"the d-pad always counts", {false, false}, false, true, {}, -0.6f},
      {"finger on the left half", {false, true}, false, false, {200}, -0.6f},
      {"finger on the right half", {false, true}, false, false, {500}, 0.6f},
      {"one finger on each half", {false, true}, false, false, {200, 800}, 0},
      {"two fingers on the left: still one side", {false, true}, false, false, {100, 300}, -0.6f},
      {"finger and d-pad cancel", {false, true}, false, true, {900}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pw::Input in;
    in.setScreenWidth(1000);
    in.setTiltSources(c.sources);
    in.keyHeld(K::Right, c.arrowRight);
    in.padHeld(K::Left, c.padLeft);
    for (size_t i = 0; i < c.fingersX.size(); ++i) in.pointerDown(static_cast<int>(i), {c.fingersX[i], 300});
    for (int i = 0; i < 64; ++i) in.beginFrame(kDt);
    EXPECT_NEAR(in.acceleration().x, c.target, 1e-5);
  }

  // Lifting the finger levels the tilt again, smoothly.
  pw::Input in;
  in.setScreenWidth(1000);
  in.setTiltSources({false, true});
  in.pointerDown(0, {900, 10});
  for (int i = 0; i < 64; ++i) in.beginFrame(kDt);
  in.pointerUp(0, {900, 10});
  in.beginFrame(kDt);
  EXPECT_GT(in.acceleration().x, 0.5f) << "eased, not dropped";
  for (int i = 0; i < 64; ++i) in.beginFrame(kDt);
  EXPECT_NEAR(in.acceleration().x, 0, 1e-5);

  // A device that has an accelerometer reads only that.
  pw::Input device;
  device.setScreenWidth(1000);
  device.setTiltSources({true, true});
  device.setAccelerometer({0.1f, 0, -1});
  device.keyHeld(K::Left, true);
  device.padHeld(K::Left, true);
  device.pointerDown(0, {100, 10});
  for (int i = 0; i < 10; ++i) device.beginFrame(kDt);
  EXPECT_FLOAT_EQ(device.acceleration().x, 0.1f);
}

}  // namespace
