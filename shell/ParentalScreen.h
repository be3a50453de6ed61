// The parents' page: labels in the chosen language, the two volumes, the
// play-time limit, one-switch scanning and its step, difficulty and language,
// the notes on privacy and paintings and what the build and the kiosk allow.
#pragma once
#include <string>

#include "pollywick/script.h"

class ParentalScreen : public pw::Script {
 public:
  pw::ObjectRef btnQuit;     // hidden in a kiosk: a classroom's app stays open
  pw::ObjectRef btnConsent;  // hidden where no advert can ever show
  pw::ObjectRef btnRate;     // hidden in a kiosk, which opens no link
  pw::ObjectRef btnMoreGames;
  // Share left alone in its column (a kiosk, with no adverts): the column
  // goes, the two panels stand evenly, and Share waits in the corner
  // opposite the house.
  pw::ObjectRef btnShare;
  pw::ObjectRef linksColumn;
  pw::ObjectRef btnShareCorner;
  pw::ImageRef effectsLevel;
  pw::ImageRef voicesLevel;
  pw::TextRef txtPaintings;
  pw::TextRef txtPlayTime;  // "No limit", "30 min"
  pw::TextRef txtScan;      // "Off", or the scanning step in seconds
  pw::ObjectRef btnEasy;    // the chosen difficulty stands out
  pw::ObjectRef btnHard;
  pw::ImageRef flagEn;  // the chosen language's flag is opaque
  pw::ImageRef flagEs;
  pw::ImageRef flagPt;
  pw::PlayerRef audioSrc;

  static constexpr int kStep = 20;  // percent per press: five steps from silent to full

  void start() override;
  void effectsDown() { changeVolume(false, -kStep); }
  void effectsUp() { changeVolume(false, kStep); }
  void voicesDown() { changeVolume(true, -kStep); }
  void voicesUp() { changeVolume(true, kStep); }
  // The play-time limit, one step of PlayClock::kSteps at a time.
  void playTimeDown() { changePlayTime(-1); }
  void playTimeUp() { changePlayTime(1); }
  // Scanning's step: slower from the fastest (1 s) to the slowest (3 s), and
  // from there off; faster turns it on at 3 s and goes down to 1 s.
  static constexpr int kScanStepMs = 500;
  void scanSlower() { changeScan(kScanStepMs); }
  void scanFaster() { changeScan(-kScanStepMs); }
  // Stored as the menu stores them; a new language reloads the page in it.
  void setDifficulty(int dif);
  void setLanguage(int lan);
  // Where the painting game saves.
  static std::string paintingsFolder();

 private:
  void changeVolume(bool voices, int delta);
  void changePlayTime(int step);
  void changeScan(int deltaMs);
  void showLevels();
  void showChoices();
};
