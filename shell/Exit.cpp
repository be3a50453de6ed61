/*
 * Takes the player out of a scene when the exit method is called, with an advert first if wanted.
 */
#include "Exit.h"

#include "GameHelper.h"
#include "pollywick/api.h"
#include "pollywick/platform.h"

void Exit::start() {
  // ShowIntestitial shows only an advert that has loaded, so it is requested here, ahead of the
  // exit.
  if (showIntestitial) GameHelper::RequestInterstitial();
}

void Exit::onTouchExit() {
  if (showIntestitial) GameHelper::ShowIntestitial();
  // toMainMenu wins and is on by default; sceneName counts only with both flags off.
  if (toMainMenu)
    pw::requestScene("MainMenu");
  else if (toExitApp)
    pw::platform().quit();
  else
    pw::requestScene(sceneName);
}

static const bool registered = pw::ScriptClass<Exit>("Exit")
                                   .field("toMainMenu", &Exit::toMainMenu)
                                   .field("toExitApp", &Exit::toExitApp)
                                   .field("sceneName", &Exit::sceneName)
                                   .field("showIntestitial", &Exit::showIntestitial)
                                   .method("onTouchExit", &Exit::onTouchExit);
