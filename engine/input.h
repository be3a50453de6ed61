// Input: touches (touchscreen, and the mouse as finger 0) with the five
// phases, arrow keys, and tilt from the accelerometer or, without one, from
// the arrow keys held or a gamepad stick. Events queue between frames and are
// turned into the frame's touch list at the start of each frame.
#pragma once
#include <vector>

#include "engine/math.h"

namespace pw {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;  // screen pixels, origin bottom-left
  TouchPhase phase = TouchPhase::Began;
};

enum class Key { Left, Right, Count };

class Input {
 public:
  void pointerDown(int finger, Vec2 pos);
  void pointerMove(int finger, Vec2 pos);
  void pointerUp(int finger, Vec2 pos, bool cancelled = false);
  void keyDown(Key k);
  void keyHeld(Key k, bool held);
  void setAccelerometer(Vec3 a);  // a device that has one
  void setStick(float x) { stick_ = x; }
  void setTiltOverride(float x);  // scripted tilt in the headless runner

  void beginFrame(float dt);
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const std::vector<Touch>& touches() const { return touches_; }
  const Touch* touch(int finger) const;
  bool GetKeyDown(Key k) const { return down_[static_cast<int>(k)]; }
  bool GetKey(Key k) const { return held_[static_cast<int>(k)]; }
  Vec3 acceleration() const { return accel_; }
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
  bool hasAccelerometer_ = false;
  bool tiltOverride_ = false;
  float stick_ = 0;
  Vec3 accel_{0, 0, -1};
  Vec3 deviceAccel_{0, 0, -1};
};

Input& input();

}  // namespace pw
