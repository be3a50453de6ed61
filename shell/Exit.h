// Back and exit buttons: optionally show the interstitial advert, then go to
// the menu, quit the app, or load a named scene.
#pragma once
#include <string>

#include "pollywick/script.h"

class Exit : public pw::Script {
 public:
  bool toMainMenu = true;
  bool toExitApp = false;
  std::string sceneName;
  bool showIntestitial = false;

  void start() override;
  void onTouchExit();
};
