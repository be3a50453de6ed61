// The input device the engine feeds: the window's events (or the headless
// runner's script) queue between frames and become the frame's touch list
// at the start of each frame; keys, a controller or a switch also give the
// focus its commands; the tilt comes from the accelerometer or, without one,
// from a controller's stick and d-pad, the arrow keys held and, where a scene
// asks, a finger held on one half of the screen.
#pragma once
#include <vector>

#include "pollywick/input.h"

namespace pw {

class Input : public InputReader {
 public:
  void pointerDown(int finger, Vec2 pos);
  void pointerMove(int finger, Vec2 pos);
  void pointerUp(int finger, Vec2 pos, bool cancelled = false);
  // A key-down event, seen for one frame by getKeyDown.
  void keyDown(Key k);
  // Mouse wheel notches, positive away from the user; seen for one frame.
  void wheel(float notches) { pendingWheel_ += notches; }
  void keyHeld(Key k, bool held);
  // A key of the keyboard went down (not a repeat) or up: its own state and
  // the focus command it stands for.
  void key(Key k, bool down, bool shift = false);
  // Down now and up at the start of the next frame, as a quick press.
  void keyTap(Key k);
  // A controller button: the d-pad also tilts, as the stick does.
  void padButton(PadButton b, bool down);
  // A controller's left stick, each axis -1 .. 1 (y up); past half way it
  // moves the focus once, as an arrow does.
  void setStickY(float y);
  void nav(Nav n, bool down);
  // The focus commands since the last call, in order.
  std::vector<NavEvent> takeNav();
  bool navHeld(Nav n) const { return navHeld_[static_cast<int>(n)]; }
  float stickX() const { return stick_; }
  float stickY() const { return stickY_; }
  // Releases of keyTap due now; called first in every frame.
  void releaseTapped();
  // A finger (not the focus's own) went down since the last call.
  bool takeFingerDown();
  void setAccelerometer(Vec3 a);   // a device that has one
  void setStick(float x);          // a controller's left stick, -1 .. 1
  void padHeld(Key k, bool held);  // a controller's d-pad
  void setTiltOverride(float x);   // scripted tilt in the headless runner
  void setTiltSources(TiltSources s) { sources_ = s; }
  void setScreenWidth(float w) { screenWidth_ = w; }

  // The finger that focus presses hold; taps of the way back use the next one.
  static constexpr int kFocusFinger = 30;
  // The tilt a held key, d-pad or finger stands for, in g.
  static constexpr float kHeldTilt = 0.6f;
  void beginFrame(float dt);
  // Something is held, queued or still tilting: the next frame may differ
  // though no new event arrives.
  bool busy() const;
  void reset();

 private:
  struct Event {
    enum Type { Down, Move, Up, Cancel } type;
    int finger;
    Vec2 pos;
  };
  std::vector<Event> queue_;
  bool pendingDown_[static_cast<int>(Key::Count)] = {};
  bool padHeld_[static_cast<int>(Key::Count)] = {};
  int tapped_[static_cast<int>(Key::Count)] = {};  // frames a tapped key has yet to start held
  bool navHeld_[static_cast<int>(Nav::Count)] = {};
  std::vector<NavEvent> navQueue_;
  bool fingerDown_ = false;
  float stickY_ = 0;
  float screenWidth_ = 0;
  bool tiltOverride_ = false;
  float stick_ = 0;
  float pendingWheel_ = 0;
  Vec3 deviceAccel_{0, 0, -1};
};

Input& inputDevice();

}  // namespace pw
