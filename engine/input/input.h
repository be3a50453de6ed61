// The input device the engine feeds: the window's events (or the headless
// runner's script) queue between frames and become the frame's touch list
// at the start of each frame; the tilt comes from the accelerometer or,
// without one, from a controller's stick and d-pad, the arrow keys held and,
// where a scene asks, a finger held on one half of the screen.
#pragma once
#include <vector>

#include "pollywick/input.h"

namespace pw {

class Input : public InputReader {
 public:
  void pointerDown(int finger, Vec2 pos);
  void pointerMove(int finger, Vec2 pos);
  void pointerUp(int finger, Vec2 pos, bool cancelled = false);
  void keyDown(Key k);
  void wheel(float notches) { pendingWheel_ += notches; }
  void keyHeld(Key k, bool held);
  void setAccelerometer(Vec3 a);          // a device that has one
  void setStick(float x) { stick_ = x; }  // a controller's left stick, -1 .. 1
  void padHeld(Key k, bool held);         // a controller's d-pad
  void setTiltOverride(float x);          // scripted tilt in the headless runner
  void setTiltSources(TiltSources s) { sources_ = s; }
  void setScreenWidth(float w) { screenWidth_ = w; }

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
  float screenWidth_ = 0;
  bool tiltOverride_ = false;
  float stick_ = 0;
  float pendingWheel_ = 0;
  Vec3 deviceAccel_{0, 0, -1};
};

Input& inputDevice();

}  // namespace pw
