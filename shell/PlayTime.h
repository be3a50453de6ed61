// The play-time limit a parent sets on the parents' page: off unless set.
// Play time counts in the menu and the games, and is kept across runs; once
// it has run out, the menu shows a calm "time to rest" screen that only the
// grown-ups' gate dismisses, which starts the count again.
#pragma once
#include "pollywick/script.h"

// In the menu and every game scene: counts the time played.
class PlayClock : public pw::Script {
 public:
  void start() override;
  void update() override;
  void timeUp();
  void backToMenu();

  // Minutes a parent allows (0: no limit), and the steps offered for it.
  static constexpr const char* kLimitKey = "PLAY_TIME_LIMIT";
  static constexpr const char* kUsedKey = "PLAY_TIME_USED";  // seconds played since the last rest
  static constexpr int kSteps[] = {0, 15, 30, 45, 60, 90, 120};
  static int limitMinutes();
  static void setLimitMinutes(int minutes);
  static int usedSeconds();
  // The limit is set and has been reached.
  static bool resting();
  // A grown-up said so: the count starts again.
  static void rest();

  // A game left running when the time runs out goes back to the menu after
  // this long, so a child is not cut off in the middle of a word.
  static constexpr float kGraceSeconds = 60;

 private:
  double last_ = 0;
  float sinceStore_ = 0;
};

// On the menu's rest screen: shown while resting, it says so and waits for
// the grown-ups' gate.
class RestScreen : public pw::Script {
 public:
  pw::ObjectRef overlay;
  pw::PlayerRef audioSrc;
  void start() override;
  void update() override;
  void askGrownUp();
  void wake();

 private:
  void show(bool on);
};
