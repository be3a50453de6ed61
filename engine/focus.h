// The focus: what a key, a controller or a single switch would press. The
// arrows move it towards what lies that way, Tab steps it in order, a press
// goes down and up on it as a finger would (so every game answers through
// its own touch handlers), and Escape presses the scene's way back. With
// scanning on, it steps by itself and one switch presses. A ring shows it
// from the first key on, until a finger touches the screen.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"

namespace pw {

class AudioClip;
class AudioPlayer;
class Engine;
class SceneObject;

// What a scene marks as pressable besides its buttons (scene key "focus").
struct Focusable {
  enum class Press {
    Hold,    // a finger goes down with the press and up with its release
    Drag,    // a press picks it up, a press on a drop lets it go there
    Cursor,  // a brush: the arrows move a point over it, a held press paints
  };
  Press press = Press::Hold;
  bool drop = false;   // a dragged piece may be let go here
  bool first = false;  // where the focus starts in its scene
  bool back = false;   // the way back: Escape and the controller's east button press it
  bool keysOnly = false;  // shown only while the ring is: a pad that steers where a finger would
  int order = 0;       // Tab and scanning take lower orders first, then scene order
  std::string say;     // a word spoken when the focus comes to it (a clip's resource path)
  AudioClip* voice = nullptr;  // or the word a script gives it (the card just dealt)
};

// Seconds a scanning step lasts: a parent chooses 1 to 3.
constexpr int kScanMinMs = 1000, kScanMaxMs = 3000, kScanDefaultMs = 2000;
// Settings keys: scanning on (1) or off (0, the default), and its step in milliseconds.
extern const char* const kScanKey;
extern const char* const kScanSpeedKey;

// The focused object of the scene; empty when nothing can be pressed.
ObjectRef focused();
// One-switch scanning is on: a game with timing waits for the child.
bool scanning();
// How long scanning stays on each thing, in seconds (1 to 3).
float scanStepSeconds();
// A scene whose arrows steer (the egg and car games): they no longer move
// the focus, Tab and the shoulder buttons still do.
void setArrowsSteer(bool steer);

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
  int keysShown_ = -1;  // whether the keys-only things show, -1 before the first frame
  void showKeysOnly(Engine& e, bool shown);
  std::unique_ptr<AudioPlayer> speaker_;  // the focused thing's word, one at a time
};

// The ring is shown: a key, a controller or scanning is in use.
bool focusRingShown();

}  // namespace pw
