// The parents' page: labels in the chosen language, the two volumes,
// one-switch scanning and its step, the notes on privacy and paintings, what
// the build and the kiosk allow, and the credits view that a finger or the
// mouse wheel scrolls.
#pragma once
#include <string>
#include <vector>

#include "pollywick/script.h"

struct TouchEventData;

// Sets the label on its own object from the chosen language: a text of the
// app's table by name ("phrase"), or the three given here.
class LocalizedText : public pw::Script {
 public:
  std::string phrase;
  std::string en, es, pt;
  void start() override;
};

class ParentsPage : public pw::Script {
 public:
  pw::ObjectRef btnQuit;     // hidden in a kiosk: a classroom's app stays open
  pw::ObjectRef btnConsent;  // hidden where no advert can ever show
  pw::ObjectRef btnRate;     // hidden in a kiosk, which opens no link
  pw::ObjectRef btnMoreGames;
  pw::ImageRef effectsLevel;
  pw::ImageRef voicesLevel;
  pw::TextRef txtPaintings;
  pw::TextRef txtScan;      // "Off", or the scanning step in seconds
  pw::TextRef txtPlayTime;  // "No limit", "30 min"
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
  // Scanning's step: slower from the fastest (1 s) to the slowest (3 s), and
  // from there off; faster turns it on at 3 s and goes down to 1 s.
  static constexpr int kScanStepMs = 500;
  void scanSlower() { changeScan(kScanStepMs); }
  void scanFaster() { changeScan(-kScanStepMs); }
  // The play-time limit, one step of PlayClock::kSteps at a time.
  void playTimeDown() { changePlayTime(-1); }
  void playTimeUp() { changePlayTime(1); }
  // Stored as the menu stores them; a new language reloads the page in it.
  void setDifficulty(int dif);
  void setLanguage(int lan);
  // Where the painting game saves.
  static std::string paintingsFolder();

 private:
  void changeVolume(bool voices, int delta);
  void changeScan(int deltaMs);
  void changePlayTime(int step);
  void showLevels();
  void showChoices();
};

// A window of lines onto the credits of the chosen language
// (resources/credits/en.txt, es.txt, pt.txt), wrapped to `columns`
// characters; `lines` of them show at once, so the text keeps its size.
class CreditsView : public pw::Script {
 public:
  int columns = 32;
  int lines = 10;
  float lineHeight = 55;  // reference units a finger drags to move one line
  pw::ObjectRef panel;    // where a drag may start
  pw::ObjectRef thumb;    // the scroll bar's thumb, moved within its parent

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;
  void OnTouchBegin(TouchEventData& d);
  void OnTouchMove(TouchEventData& d);
  void OnTouchEnd(TouchEventData& d);
  void scrollBy(int delta);

  int offset() const { return offset_; }
  int maxOffset() const;
  const std::vector<std::string>& allLines() const { return all_; }
  // Paragraphs ("## " starts a heading) wrapped to at most `columns`
  // characters a line (a longer word keeps its own line), a blank line
  // before each heading.
  static std::vector<std::string> wrap(const std::string& text, int columns);

 private:
  void show();
  std::vector<std::string> all_;
  int offset_ = 0;
  int finger_ = -1;
  float lastY_ = 0;
  float dragged_ = 0;
};
