// The home scene's script: loads the stored language and difficulty, counts
// starts for the rate dialog, the flag and difficulty buttons, the twelve
// game buttons and the parental button that opens only after a long hold.
#pragma once
#include <string>
#include <vector>

#include "engine/script.h"

namespace pw {
class SceneObject;
struct Image;
struct Text;
class AudioClip;
class AudioPlayer;
}  // namespace pw

class MainMenu : public pw::Script {
 public:
  pw::Image* btnEs = nullptr;
  pw::Image* btnUsa = nullptr;
  pw::Image* btnPt = nullptr;
  unsigned char opacityIdioma = 80;
  pw::AudioClip* soundTouch = nullptr;
  pw::SceneObject* rateDialog = nullptr;
  pw::Text* txtRateDialog = nullptr;
  pw::Text* txtRateYes = nullptr;
  pw::Text* txtRateNo = nullptr;
  static bool parentalTouch;
  float timeParentalTouch = 0;
  pw::Image* parentalImage = nullptr;
  float parentalTimeToOpen = 2.5f;
  pw::SceneObject* diffultyScreen = nullptr;
  pw::SceneObject* btnFacil = nullptr;
  pw::SceneObject* btnDificil = nullptr;
  pw::SceneObject* btnDificultad = nullptr;
  pw::SceneObject* btnExitGame = nullptr;
  std::vector<pw::AudioClip*> arraySoundIdiomes = std::vector<pw::AudioClip*>(3, nullptr);
  pw::AudioPlayer* audioSrc = nullptr;

  void Awake() override;
  void Start() override;
  void Update() override;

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
  void play(pw::AudioClip* clip);
};
