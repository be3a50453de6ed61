#include "ParentalScreen.h"

#include <algorithm>
#include <cmath>

#include "GameHelper.h"
#include "Language.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/object.h"
#include "pollywick/paths.h"
#include "pollywick/platform.h"
#include "pollywick/ui.h"

std::string ParentalScreen::paintingsFolder() { return pw::picturesDir() + "/TinyTrail"; }

void ParentalScreen::start() {
  audioSrc = self();
  if (btnQuit && pw::platform().kiosk) btnQuit->setActive(false);
  if (btnConsent && !pw::platform().adverts().canEverShow()) btnConsent->setActive(false);
  if (txtPaintings)
    txtPaintings->text =
        std::string(Language::pick(Texts::kPaintings)) + "\n" +
        (pw::platform().host().picturesDownloaded() ? Language::pick(Texts::kDownloads) : paintingsFolder());
  showLevels();
}

void ParentalScreen::showLevels() {
  if (effectsLevel) effectsLevel->fillAmount = pw::audio().volume(pw::SoundKind::Effect);
  if (voicesLevel) voicesLevel->fillAmount = pw::audio().volume(pw::SoundKind::Voice);
}

void ParentalScreen::changeVolume(bool voices, int delta) {
  pw::SoundKind kind = voices ? pw::SoundKind::Voice : pw::SoundKind::Effect;
  int percent = static_cast<int>(std::lround(pw::audio().volume(kind) * 100.f)) + delta;
  percent = std::clamp(percent, 0, 100);
  pw::Audio::storeVolume(kind, percent);
  showLevels();
  // The new level answers the tap: a touch, or a voice counting the steps.
  std::string sample = voices ? Language::spokenNumber(percent / kStep) : "sounds/touch";
  if (audioSrc && percent > 0) audioSrc->playOneShot(pw::loadClip(sample));
}

// ---- Credits -----------------------------------------------------------------

static const bool registered = pw::ScriptClass<ParentalScreen>("ParentalScreen")
                                   .field("btnQuit", &ParentalScreen::btnQuit)
                                   .field("btnConsent", &ParentalScreen::btnConsent)
                                   .field("effectsLevel", &ParentalScreen::effectsLevel)
                                   .field("voicesLevel", &ParentalScreen::voicesLevel)
                                   .field("txtPaintings", &ParentalScreen::txtPaintings)
                                   .runtimeField("audioSrc", &ParentalScreen::audioSrc)
                                   .method("effectsDown", &ParentalScreen::effectsDown)
                                   .method("effectsUp", &ParentalScreen::effectsUp)
                                   .method("voicesDown", &ParentalScreen::voicesDown)
                                   .method("voicesUp", &ParentalScreen::voicesUp);
