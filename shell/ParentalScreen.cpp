/*
 * Each setting on this page goes round the same loop: a press works out a new value, clamps or
 * rejects it, stores it, and then showLevels or showChoices draws the page again from what was
 * stored. The widgets therefore hold no state of their own. Volumes go to the sound system, the
 * play-time limit to PlayClock, and scanning to the settings; difficulty and language go both to
 * GameHelper and to the settings. start settles which buttons remain before it draws the first
 * values, and a changed language ends by requesting the current scene again.
 */
#include "ParentalScreen.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "GameHelper.h"
#include "Language.h"
#include "PlayTime.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/focus.h"
#include "pollywick/object.h"
#include "pollywick/paths.h"
#include "pollywick/platform.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"

std::string ParentalScreen::paintingsFolder() { return pw::picturesDir() + "/TinyTrail"; }

// The order matters: buttons are hidden first, the grids close up next, and only then are Share's
// neighbours counted, so the count sees the final state. Each button reference is tested, so a
// scene may leave some unset.
void ParentalScreen::start() {
  audioSrc = self();
  for (pw::ObjectRef b : {btnQuit, btnRate, btnMoreGames})
    if (b && pw::platform().kiosk()) b->setActive(false);
  if (btnConsent && !pw::platform().adverts().canEverShow()) btnConsent->setActive(false);
  // The buttons left close up, with no gap where a hidden one stood.
  for (pw::ObjectRef b : {btnQuit, btnRate, btnMoreGames, btnConsent})
    if (b && b->parent() && b->parent()->grid) b->parent()->applyLayout();
  if (btnShare && btnShare->activeSelf() && btnShareCorner && linksColumn && btnShare->parent()) {
    pw::SceneObject& list = *btnShare->parent();
    int shown = 0;
    // Share itself was found active above and is one of these children, so a total of 1 means that
    // all the others are hidden.
    for (size_t i = 0; i < list.childCount(); ++i) shown += list.child(i)->activeSelf();
    if (shown == 1) {
      linksColumn->setActive(false);
      btnShareCorner->setActive(true);
      if (linksColumn->parent() && linksColumn->parent()->grid) linksColumn->parent()->applyLayout();
    }
  }
  if (txtPaintings)
    txtPaintings->text = std::string(Language::pick(Texts::kPaintings)) + "\n" +
                         (pw::platform().host().picturesDownloaded() ? Language::pick(Texts::kDownloads)
                                                                     : pw::shownPath(paintingsFolder()));
  showLevels();
  showChoices();
}

// Moves by index along the table and stops at its ends, where nothing new is stored. A limit that
// is not in the table gives at == n, and either press then lands on the last entry: with n = 5,
// both 4 and 6 clamp to 4.
void ParentalScreen::changePlayTime(int step) {
  const int* steps = std::begin(PlayClock::kSteps);
  const int n = static_cast<int>(std::size(PlayClock::kSteps));
  const int at = static_cast<int>(std::find(steps, steps + n, PlayClock::limitMinutes()) - steps);
  const int to = std::clamp(at + step, 0, n - 1);
  if (to != at) PlayClock::setLimitMinutes(steps[to]);
  showChoices();
}

// Any value but 1 and 2 is ignored. GameHelper must be written before showChoices, which reads the
// difficulty from there and not from the settings.
void ParentalScreen::setDifficulty(int dif) {
  if (dif != 1 && dif != 2) return;
  GameHelper::DIFICULTAD = dif;
  pw::settings().setInt("DIFICULTAD", dif);
  showChoices();
}

void ParentalScreen::setLanguage(int lan) {
  if (lan < 1 || lan > 3) return;
  // Compared before IDIOMA is overwritten; afterwards the two would be equal and the page would
  // not reload.
  const bool changed = lan != GameHelper::IDIOMA;
  GameHelper::IDIOMA = lan;
  pw::settings().setInt("LANGUAGE", lan);
  showChoices();
  // Every text on the page is in the chosen language: the page comes again in it.
  if (changed) pw::requestScene(pw::currentScene());
}

void ParentalScreen::showChoices() {
  if (txtPlayTime) {
    const int m = PlayClock::limitMinutes();
    txtPlayTime->text = m ? std::to_string(m) + " min" : Language::pick(Texts::kNoLimit);
  }
  // Anything but 2 counts as easy, so exactly one of the two choices stands out even for an
  // unexpected value.
  const bool easy = GameHelper::DIFICULTAD != 2;
  for (auto [button, chosen] : {std::pair{btnEasy, easy}, std::pair{btnHard, !easy}})
    if (button) {
      const float s = chosen ? 1.f : 0.85f;
      button->setLocalScale({s, s, 1});
      if (button->image) button->image->color.a = chosen ? 1.f : 0.45f;
    }
  // A value other than 1 or 2 lights flagPt. The loop below numbers the flags by their place in
  // its list, so that order must stay English, Spanish, Portuguese; i also advances past an unset
  // flag.
  const int lan = GameHelper::IDIOMA == 1 || GameHelper::IDIOMA == 2 ? GameHelper::IDIOMA : 3;
  int i = 1;
  for (pw::ImageRef flag : {flagEn, flagEs, flagPt}) {
    if (flag) flag->color.a = i == lan ? 1.f : 80.f / 255.f;
    ++i;
  }
}

void ParentalScreen::showLevels() {
  // The volume is a fraction, which changeVolume multiplies by 100 to get percent, so it fills the
  // bar without conversion.
  if (effectsLevel) effectsLevel->fillAmount = pw::soundVolume(pw::SoundKind::Effect);
  if (voicesLevel) voicesLevel->fillAmount = pw::soundVolume(pw::SoundKind::Voice);
  if (txtScan) {
    if (!pw::scanning()) {
      txtScan->text = Language::pick(Texts::kOff);
    } else {
      // Tenths of a second, shown as "1.5 s"; whole seconds without the point.
      const int tenths = static_cast<int>(std::lround(pw::scanStepSeconds() * 10));
      txtScan->text = std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s";
    }
  }
}

// Off lies one step beyond the slowest speed. With the range of 1 s to 3 s, slower takes 2500 to
// 3000 and the next press switches scanning off; faster then switches it on at 3000, and again
// gives 2500. Slower while already off changes nothing but a stored speed outside the range, which
// is clamped.
void ParentalScreen::changeScan(int deltaMs) {
  pw::Settings& s = pw::settings();
  int ms = std::clamp(s.getInt(pw::kScanSpeedKey, pw::kScanDefaultMs), pw::kScanMinMs, pw::kScanMaxMs);
  if (!pw::scanning()) {
    if (deltaMs < 0) {  // turned on at its slowest; slower than off there is nothing
      s.setInt(pw::kScanKey, 1);
      ms = pw::kScanMaxMs;
    }
  } else if (deltaMs > 0 && ms >= pw::kScanMaxMs) {
    s.setInt(pw::kScanKey, 0);
  } else {
    ms = std::clamp(ms + deltaMs, pw::kScanMinMs, pw::kScanMaxMs);
  }
  s.setInt(pw::kScanSpeedKey, ms);
  showLevels();
}

void ParentalScreen::changeVolume(bool voices, int delta) {
  pw::SoundKind kind = voices ? pw::SoundKind::Voice : pw::SoundKind::Effect;
  // Rounded, because the float product can fall just below a whole percent and a plain cast would
  // then lose one.
  int percent = static_cast<int>(std::lround(pw::soundVolume(kind) * 100.f)) + delta;
  percent = std::clamp(percent, 0, 100);
  pw::setSoundVolume(kind, percent);
  showLevels();
  // The new level answers the tap: a touch, or a voice counting the steps.
  std::string sample = voices ? Language::spokenNumber(percent / kStep) : "sounds/touch";
  // Silence plays nothing. For voices, 60 percent raised to 80 speaks 80 / 20 = 4; a press at full
  // volume stays at 100 and speaks 5 again.
  if (audioSrc && percent > 0) audioSrc->playOneShot(pw::loadClip(sample));
}

// Registration happens as a side effect of initialising this constant. The quoted names are
// separate from the C++ ones, so renaming a member does not rename its key.
static const bool registered = pw::ScriptClass<ParentalScreen>("ParentalScreen")
                                   .field("btnQuit", &ParentalScreen::btnQuit)
                                   .field("btnConsent", &ParentalScreen::btnConsent)
                                   .field("btnRate", &ParentalScreen::btnRate)
                                   .field("btnMoreGames", &ParentalScreen::btnMoreGames)
                                   .field("btnShare", &ParentalScreen::btnShare)
                                   .field("linksColumn", &ParentalScreen::linksColumn)
                                   .field("btnShareCorner", &ParentalScreen::btnShareCorner)
                                   .field("effectsLevel", &ParentalScreen::effectsLevel)
                                   .field("voicesLevel", &ParentalScreen::voicesLevel)
                                   .field("txtPaintings", &ParentalScreen::txtPaintings)
                                   .field("txtPlayTime", &ParentalScreen::txtPlayTime)
                                   .field("txtScan", &ParentalScreen::txtScan)
                                   .field("btnEasy", &ParentalScreen::btnEasy)
                                   .field("btnHard", &ParentalScreen::btnHard)
                                   .field("flagEn", &ParentalScreen::flagEn)
                                   .field("flagEs", &ParentalScreen::flagEs)
                                   .field("flagPt", &ParentalScreen::flagPt)
                                   .runtimeField("audioSrc", &ParentalScreen::audioSrc)
                                   .method("effectsDown", &ParentalScreen::effectsDown)
                                   .method("effectsUp", &ParentalScreen::effectsUp)
                                   .method("voicesDown", &ParentalScreen::voicesDown)
                                   .method("voicesUp", &ParentalScreen::voicesUp)
                                   .method("playTimeDown", &ParentalScreen::playTimeDown)
                                   .method("playTimeUp", &ParentalScreen::playTimeUp)
                                   .method("scanSlower", &ParentalScreen::scanSlower)
                                   .method("scanFaster", &ParentalScreen::scanFaster)
                                   .method("setDifficulty", &ParentalScreen::setDifficulty)
                                   .method("setLanguage", &ParentalScreen::setLanguage);
