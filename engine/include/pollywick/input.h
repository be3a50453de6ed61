// Input as a script reads it: the frame's touches (touchscreen, and the
// mouse as finger 0) with their five phases, keys pressed this frame or
// held, the tilt, and the mouse wheel. The engine feeds it, and turns keys,
// a controller or a switch into the focus's commands too
// (engine/input/input.h); scripts only read it.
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

class InputReader {
 public:
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const std::vector<Touch>& touches() const { return touches_; }
  const Touch* touch(int finger) const;
  bool getKeyDown(Key k) const { return down_[static_cast<int>(k)]; }
  bool getKey(Key k) const { return held_[static_cast<int>(k)]; }
  // In g, Android's axes: x to the right.
  Vec3 acceleration() const { return accel_; }
  bool hasAccelerometer() const { return hasAccelerometer_; }
  // Mouse wheel notches, positive away from the user; seen for one frame.
  float wheelDelta() const { return wheel_; }
  TiltSources tiltSources() const { return sources_; }

 protected:
  std::vector<Touch> touches_;
  bool down_[static_cast<int>(Key::Count)] = {};
  bool held_[static_cast<int>(Key::Count)] = {};
  TiltSources sources_;
  bool hasAccelerometer_ = false;
  float wheel_ = 0;
  Vec3 accel_{0, 0, -1};
};

const InputReader& input();
// The current scene's stand-ins for the tilt.
void setTiltSources(TiltSources s);

}  // namespace pw
