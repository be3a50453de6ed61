// The scene's focus: moved by the arrows towards what lies that way, by Tab
// in order and by scanning on its own; its presses become touches before the
// frame's touch list is made; the ring the renderer draws round it. What
// scenes and scripts see of it is pollywick/focus.h.
#pragma once
#include <memory>
#include <vector>

#include "pollywick/focus.h"
#include "pollywick/handle.h"
#include "pollywick/math.h"

namespace pw {

class AudioPlayer;
class Engine;
class SceneObject;

// The scene's focus, owned by its world.
class Focus {
 public:
  Focus();
  ~Focus();
  // Turns the frame's commands into touches, before input makes the frame's
  // touch list, so a press lands in the same frame.
  void update(Engine& e, float dt);
  ObjectRef current() const { return current_; }
  // Where a press lands on it: a collider's centre, else its rectangle's.
  static Vec2 pressPoint(const SceneObject& o);
  // What can take the focus now, in Tab order.
  std::vector<SceneObject*> candidates(Engine& e) const;
  // It can be pressed now: shown, on screen, not under something drawn over it.
  bool canTake(Engine& e, const SceneObject& o) const;
  bool reach(Engine& e, const SceneObject& o, Vec2& at) const;
  // Something drawn over its middle would take a touch there.
  static bool covered(Engine& e, const SceneObject& o);
  // ...and it is what the focus moves among now: while a piece is carried,
  // the drops and the piece itself.
  bool fits(Engine& e, const SceneObject& o) const;
  bool dragging() const { return static_cast<bool>(dragSource_); }
  bool holding() const { return holding_; }
  Vec2 cursor() const { return cursor_; }

  // The ring as the renderer draws it: a box in world pixels around the
  // focus (or the brush cursor), round for round things.
  struct Ring {
    bool shown = false;
    Vec2 min, max;
    bool round = false;
    float radius = 0;  // of the box's corners, pixels
    bool operator==(const Ring&) const = default;
  };
  Ring ring(Engine& e) const;

  // Real seconds the screen may stay as it is: until the next scanning step.
  double idleFor() const;
  // The window loop waited that long without a frame.
  void idle(double seconds);

  bool arrowsSteer = false;

 private:
  void take(SceneObject* o, bool speak);
  void move(Engine& e, Vec2 dir, int fallback);
  void step(Engine& e, int by);
  void scanStep(Engine& e);
  void press(Engine& e);
  void release();
  void back(Engine& e);
  void cancelDrag();
  void moveCursor(Engine& e, float dt);
  SceneObject* replacement(Engine& e);

  ObjectRef current_;
  ObjectRef covered_;  // the focus a layer on top took away, given back when it goes
  Vec2 lastPoint_;
  bool started_ = false;
  bool holding_ = false;  // a press holds the focus's finger down
  Vec2 holdPoint_;
  ObjectRef dragSource_;
  Vec2 dragPoint_;
  bool pendingUp_ = false;  // a drop lets go in the frame after it moves there
  Vec2 pendingUpAt_;
  Vec2 cursor_;
  ObjectRef cursorOn_;
  float cursorClock_ = 0;
  float scanClock_ = 0;
  std::vector<ObjectRef> round_;  // what a scanning round goes through, as it was when the round began
  int retryIn_ = 0;               // frames until nothing having the focus is looked at again
  int keysShown_ = -1;            // whether the keys-only things show, -1 before the first frame
  void showKeysOnly(Engine& e, bool shown);
  std::unique_ptr<AudioPlayer> speaker_;  // the focused thing's word, one at a time
};

// Makes f the focus that focused() and setArrowsSteer() answer with; null: none.
void setCurrentFocus(Focus* f);

}  // namespace pw
