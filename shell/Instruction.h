// What a child who cannot read needs to start a game: its instruction,
// spoken in the chosen language a moment after the game starts and again
// from a speaker button; and a hand that shows the gesture a few times.
#pragma once
#include <string>

#include "pollywick/math.h"
#include "pollywick/script.h"

namespace pw {
class AudioClip;
}
struct TouchEventData;

// On the speaker button: says the phrase of the table (resources/speech/
// phrases.json) named `phrase`, `delay` seconds after the start and at
// every touch of the button.
class Instruction : public pw::Script {
 public:
  std::string phrase;
  float delay = 0.6f;
  pw::PlayerRef audioSrc;

  void start() override;
  void speak();

  // "frases/" + IDIOMA + "/" + the phrase's name: where its clip is.
  static std::string clipOf(const std::string& phrase);

 private:
  pw::AudioClip* clip_ = nullptr;
};

// A pointing hand: taps where the scene lays it out (`tapAtStart`) or on a
// thing a game names, or drags a copy of one thing to another, `loops` times,
// and is gone at the first touch of the screen. The object's position is the
// fingertip; its child "Picture" is the hand and "Carried", if there is one,
// the copy it carries. It follows what it shows as things move or the screen
// is resized.
class DemoHand : public pw::Script {
 public:
  bool tapAtStart = false;
  float startDelay = 0.8f;
  int loops = 3;

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void OnTouchBegin(TouchEventData& d);
  void OnTouchMove(TouchEventData&) {}
  void OnTouchEnd(TouchEventData&) {}

  // The gesture starts over from its first loop.
  void drag(pw::ObjectRef from, pw::ObjectRef to);
  void tapOn(pw::ObjectRef target);
  void hide();
  bool showing() const { return showing_; }

  // One loop of each gesture, in seconds.
  static constexpr float kTapLoop = 1.5f;
  static constexpr float kDragLoop = 2.4f;

 private:
  void begin(bool dragging);
  void step(float t);
  void carry(float alpha);
  void pose(pw::Vec2 at, float press, float alpha);
  pw::Vec2 spot();  // where a tap lands: on its target, else its own place in the layout
  pw::ObjectRef from_, to_;
  bool dragging_ = false;
  bool showing_ = false;
  bool touched_ = false;  // the child has begun: no more showing
};
