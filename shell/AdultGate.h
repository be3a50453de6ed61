// The grown-ups' gate: before anything leaves the app (a store link) or
// undoes a parent's choice (the rest screen), it asks for two numbers
// written as words in the chosen language ("touch three, then eight") on a
// keypad of digits. A child who cannot read yet does not get through; a
// wrong number asks anew, and the third wrong one closes the gate.
#pragma once
#include <string>

#include "pollywick/script.h"

class AdultGate : public pw::Script {
 public:
  pw::TextRef question;
  int first = 0;  // the two numbers asked for, 1 .. 9
  int second = 0;
  int entered = 0;  // how many of them were touched so far
  int wrong = 0;

  static constexpr int kTries = 3;
  // Three wrong answers shut the gate for this long, twice as long each
  // time again, up to kLongestShutSeconds; a right answer forgets them. A
  // child tapping at random would otherwise pass within minutes.
  static constexpr double kShutSeconds = 30;
  static constexpr double kLongestShutSeconds = 480;
  // Seconds until the gate asks again; 0 when it asks now.
  static double shutFor();

  void awake() override;
  void update() override;
  void press(int digit);
  void close();

  // The scene's gate asks, then opens the link. False (and nothing shown)
  // under a kiosk or in a scene without a gate.
  static bool openLink(const std::string& link);
  // The scene's gate asks, then calls the method by name on a script of
  // `target`, as a button would; false in a scene without a gate.
  static bool askThen(pw::ObjectRef target, const std::string& method);

  // "touch three, then eight" in the chosen language.
  static std::string questionFor(int a, int b);

 private:
  static AdultGate* current();
  void ask();
  void pass();
  std::string link_;
  pw::ObjectRef target_;
  std::string method_;
  bool waiting_ = false;  // open on the wait text
};
