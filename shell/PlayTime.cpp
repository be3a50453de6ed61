/*
 * Adds up play time against a limit and hands over to a rest screen once it is used up. One
 * process-wide count backs it all: PlayClock::update adds to it and saves it now and then, and a
 * delayed timeUp sends a game scene back to the menu. There RestScreen polls resting() to show its
 * overlay, and wake() zeroes the count through rest().
 */
#include "PlayTime.h"

#include <algorithm>
#include <cmath>

#include "AdultGate.h"
#include "Instruction.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/clock.h"
#include "pollywick/object.h"
#include "pollywick/process_state.h"
#include "pollywick/settings.h"

namespace {
// Seconds played, read from the store on first use and kept in step with it.
double gPlayed = -1;
double& played() {
  // Negative means not read yet, so a negative stored number is raised to 0.
  if (gPlayed < 0) gPlayed = std::max(0, pw::settings().getInt(PlayClock::kUsedKey, 0));
  return gPlayed;
}
// The cap keeps the cast within int. Fractions are dropped: 900.05 is saved as 900, which still
// reaches a 15 minute limit.
void store() { pw::settings().setInt(PlayClock::kUsedKey, static_cast<int>(std::min(played(), 1e9))); }
}  // namespace

int PlayClock::limitMinutes() {
  const int m = pw::settings().getInt(kLimitKey, 0);
  // Only the parents' page writes it; anything else reads as no limit.
  return std::find(std::begin(kSteps), std::end(kSteps), m) != std::end(kSteps) ? m : 0;
}

void PlayClock::setLimitMinutes(int minutes) {
  pw::settings().setInt(kLimitKey, minutes);
  // A new limit counts from now.
  rest();
}

int PlayClock::usedSeconds() { return static_cast<int>(played()); }

// Without the first test a limit of 0 would count as reached at once.
bool PlayClock::resting() { return limitMinutes() > 0 && played() >= limitMinutes() * 60.0; }

void PlayClock::rest() {
  played() = 0;
  store();
}

// Also called by timeUp to set the timer anew. With 15 minutes allowed and 600 s played, the call
// is due in 300.05 s, just past the limit.
void PlayClock::start() {
  last_ = pw::gameTime().unscaledTime;
  const int limit = limitMinutes();
  if (limit <= 0) return;
  // Delayed calls wake a still screen: the limit is seen when it comes, not
  // at the next touch.
  if (!resting())
    invoke("timeUp", static_cast<float>(limit * 60.0 - played()) + 0.05f);
  else
    timeUp();
}

void PlayClock::update() {
  const double now = pw::gameTime().unscaledTime;
  const double dt = std::max(0.0, now - last_);  // idle waits included
  // Moved on even with no limit set, so that time is not counted once a limit is chosen.
  last_ = now;
  if (limitMinutes() <= 0) return;
  played() += dt;
  sinceStore_ += static_cast<float>(dt);
  if (sinceStore_ >= 10) {
    sinceStore_ = 0;
    store();
  }
}

void PlayClock::timeUp() {
  if (!resting()) {
    start();
    return;
  }
  store();
  if (pw::currentScene() != "MainMenu") invoke("backToMenu", kGraceSeconds);
}

void PlayClock::backToMenu() { pw::requestScene("MainMenu"); }

// ---- The rest screen -------------------------------------------------------

void RestScreen::start() {
  audioSrc = self();
  show(PlayClock::resting());
}

void RestScreen::update() {
  if (PlayClock::resting() != (overlay && overlay->activeSelf())) show(PlayClock::resting());
}

void RestScreen::show(bool on) {
  if (!overlay) return;
  const bool was = overlay->activeSelf();
  overlay->setActive(on);
  if (on && !was && audioSrc) audioSrc->playOneShot(pw::loadClip(Instruction::clipOf("rest")));
}

void RestScreen::askGrownUp() { AdultGate::askThen(self(), "wake"); }

void RestScreen::wake() {
  // Reset as well as hidden: while resting() holds, update would show the overlay again.
  PlayClock::rest();
  show(false);
}

static const bool registeredState = pw::registerProcessState("PlayClock", [] { gPlayed = -1; });
static const bool registeredClock = pw::ScriptClass<PlayClock>("PlayClock")
                                        .method("timeUp", &PlayClock::timeUp)
                                        .method("backToMenu", &PlayClock::backToMenu);
static const bool registeredRest = pw::ScriptClass<RestScreen>("RestScreen")
                                       .field("overlay", &RestScreen::overlay)
                                       .runtimeField("audioSrc", &RestScreen::audioSrc)
                                       .method("askGrownUp", &RestScreen::askGrownUp)
                                       .method("wake", &RestScreen::wake);
