// Input: touches (touchscreen, and the mouse as finger 0) with the five
// phases, keys, the commands that move and press the focus (from keys, a
// controller or a switch), and tilt from the accelerometer or, without one,
// from a controller's stick and d-pad, the arrow keys held and, where a scene
// asks, a finger held on one half of the screen. Events queue between frames
// and are turned into the frame's touch list at the start of each frame.
#pragma once
#include <vector>

#include "pollywick/math.h"

namespace pw {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;  // screen pixels, origin bottom-left
  TouchPhase phase = TouchPhase::Began;
};

enum class Key { Left, Right, Up, Down, Tab, Space, Enter, Escape, Count };

// What moves and presses the focus: arrows, Tab and Shift+Tab, a press
// (Space, Enter, a controller's face button, a switch) and the way back
// (Escape, the controller's east button).
enum class Nav { Left, Right, Up, Down, Next, Prev, Press, Back, Count };
struct NavEvent {
  Nav nav;
  bool down;
};

// The controller's buttons that mean something here.
enum class PadButton { Left, Right, Up, Down, South, East, West, North, ShoulderLeft, ShoulderRight };

// What stands in for the tilt on a machine without an accelerometer, besides
// the controller. A scene sets its own; a new scene starts from the defaults.
struct TiltSources {
  bool heldArrows = true;      // an arrow key held tilts that way
  bool pointerHalves = false;  // a touch or mouse button held on the left or right half
};

class Input {
 public:
  void pointerDown(int finger, Vec2 pos);
  void pointerMove(int finger, Vec2 pos);
  void pointerUp(int finger, Vec2 pos, bool cancelled = false);
  // A key-down event, seen for one frame by GetKeyDown.
  void keyDown(Key k);
  // Mouse wheel notches, positive away from the user; seen for one frame.
  void wheel(float notches) { pendingWheel_ += notches; }
  float wheelDelta() const { return wheel_; }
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
  TiltSources tiltSources() const { return sources_; }
  void setScreenWidth(float w) { screenWidth_ = w; }
  bool hasAccelerometer() const { return hasAccelerometer_; }

  // The finger that focus presses hold; taps of the way back use the next one.
  static constexpr int kFocusFinger = 30;
  // The tilt a held key, d-pad or finger stands for, in g.
  static constexpr float kHeldTilt = 0.6f;
  void beginFrame(float dt);
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const std::vector<Touch>& touches() const { return touches_; }
  const Touch* touch(int finger) const;
  bool getKeyDown(Key k) const { return down_[static_cast<int>(k)]; }
  bool getKey(Key k) const { return held_[static_cast<int>(k)]; }
  Vec3 acceleration() const { return accel_; }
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
  std::vector<Touch> touches_;
  bool down_[static_cast<int>(Key::Count)] = {};
  bool pendingDown_[static_cast<int>(Key::Count)] = {};
  bool held_[static_cast<int>(Key::Count)] = {};
  bool padHeld_[static_cast<int>(Key::Count)] = {};
  int tapped_[static_cast<int>(Key::Count)] = {};  // frames a tapped key has yet to start held
  bool navHeld_[static_cast<int>(Nav::Count)] = {};
  std::vector<NavEvent> navQueue_;
  bool fingerDown_ = false;
  float stickY_ = 0;
  TiltSources sources_;
  float screenWidth_ = 0;
  bool hasAccelerometer_ = false;
  bool tiltOverride_ = false;
  float stick_ = 0;
  float wheel_ = 0;
  float pendingWheel_ = 0;
  Vec3 accel_{0, 0, -1};
  Vec3 deviceAccel_{0, 0, -1};
};

Input& input();

}  // namespace pw
