// The parents' page: labels in the chosen language, the two volumes, the
// notes on privacy and paintings and what the build and the kiosk allow.
#pragma once
#include <string>

#include "pollywick/script.h"

class ParentalScreen : public pw::Script {
 public:
  pw::ObjectRef btnQuit;     // hidden in a kiosk: a classroom's app stays open
  pw::ObjectRef btnConsent;  // hidden where no advert can ever show
  pw::ImageRef effectsLevel;
  pw::ImageRef voicesLevel;
  pw::TextRef txtPaintings;
  pw::PlayerRef audioSrc;

  static constexpr int kStep = 20;  // percent per press: five steps from silent to full

  void start() override;
  void effectsDown() { changeVolume(false, -kStep); }
  void effectsUp() { changeVolume(false, kStep); }
  void voicesDown() { changeVolume(true, -kStep); }
  void voicesUp() { changeVolume(true, kStep); }
  // Where the painting game saves.
  static std::string paintingsFolder();

 private:
  void changeVolume(bool voices, int delta);
  void showLevels();
};
