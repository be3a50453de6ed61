// The result layer every game ends with: sound, praise in the chosen
// language and confetti on a win; after a few seconds, continue (play again)
// and exit (back to the menu), each after an interstitial advert if one loaded.
#pragma once
#include "pollywick/script.h"

namespace pw {
class SceneObject;
struct Text;
class AudioClip;
class AudioPlayer;
}  // namespace pw

class WinScript : public pw::Script {
 public:
  pw::AudioClip* soundWin = nullptr;
  pw::AudioClip* soundLose = nullptr;
  pw::PlayerRef audioSource;
  pw::ObjectRef textWin;
  pw::ObjectRef menuExit;
  bool WIN_TEXT = true;
  pw::TextRef txtContinue;
  pw::TextRef txtExit;
  int _TIME = 5;

  void onEnable() override;
  void clickContinue();
  void returnToMainMenu();

  pw::Routine showResultMenu(float wait);
  pw::Routine startParticles(float wait);
  pw::Routine sayResult(float wait);

  // When the voice comes in: as the win tune and the lose tune end.
  static constexpr float kPraiseAfter = 1.4f;
  static constexpr float kComfortAfter = 0.8f;
};
