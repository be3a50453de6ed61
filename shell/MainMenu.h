// The home scene's script: loads the stored language and difficulty, counts
// starts for the rate dialog, the flag and difficulty buttons, the twelve
// game buttons and the parental button that opens only after a long hold.
#pragma once
#include <string>
#include <vector>

#include "pollywick/script.h"

namespace pw {
class SceneObject;
struct Image;
struct Text;
class AudioClip;
class AudioPlayer;
}  // namespace pw

class MainMenu : public pw::Script {
 public:
  pw::ImageRef btnEs;
  pw::ImageRef btnUsa;
  pw::ImageRef btnPt;
  unsigned char opacityIdioma = 80;
  pw::AudioClip* soundTouch = nullptr;
  pw::ObjectRef rateDialog;
  pw::TextRef txtRateDialog;
  pw::TextRef txtRateYes;
  pw::TextRef txtRateNo;
  static bool parentalTouch;
  float timeParentalTouch = 0;
  pw::ImageRef parentalImage;
  float parentalTimeToOpen = 2.5f;
  pw::ObjectRef diffultyScreen;
  pw::ObjectRef btnFacil;
  pw::ObjectRef btnDificil;
  pw::ObjectRef btnDificultad;
  pw::ObjectRef btnExitGame;
  std::vector<pw::AudioClip*> arraySoundIdiomes = std::vector<pw::AudioClip*>(3, nullptr);
  pw::PlayerRef audioSrc;

  void awake() override;
  void start() override;
  void onDisable() override;
  void update() override;

  void loadGame(int numberGame);
  void selectLanguageWithSound(int lan);
  void selectLanguage(int lan);
  void selectDifficulty(int dif);
  void closeDifficultyScreen();
  void openDifficultyScreen(bool exitScreen);
  void OnPointerDownParental();
  void OnPointerUpParental();
  void sendAnalyticsMsg(std::string screenName);
  void openRateDialog();
  void closeRateDialog();
  void openLinkRateAndClose();

  static const char* sceneOfGame(int numberGame);  // nullptr outside 1..12

 private:
};
