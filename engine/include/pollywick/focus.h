// The focus as a scene and its scripts see it: what a key, a controller or a
// single switch would press. Buttons can always take it; a scene marks what
// else can (a card, a balloon, a letter) with a Focusable. A press goes down
// and up on the focus as a finger would, so games answer through their own
// touch handlers. With one-switch scanning on, the focus steps by itself.
#pragma once
#include <string>

#include "pollywick/handle.h"

namespace pw {

class AudioClip;

// What a scene marks as pressable besides its buttons (scene key "focus").
struct Focusable {
  enum class Press {
    Hold,    // a finger goes down with the press and up with its release
    Drag,    // a press picks it up, a press on a drop lets it go there
    Cursor,  // a brush: the arrows move a point over it, a held press paints
  };
  Press press = Press::Hold;
  bool drop = false;           // a dragged piece may be let go here
  bool first = false;          // where the focus starts in its scene
  bool back = false;           // the way back: Escape and the controller's east button press it
  bool keysOnly = false;       // shown only while the ring is: a pad that steers where a finger would
  int order = 0;               // Tab and scanning take lower orders first, then scene order
  std::string say;             // a word spoken when the focus comes to it (a clip's resource path)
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

// The ring is shown: a key, a controller or scanning is in use.
bool focusRingShown();

}  // namespace pw
