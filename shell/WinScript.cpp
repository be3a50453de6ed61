/*
 * Runs the result layer from the moment its object is enabled. onEnable plays the tune, fills in
 * the texts and starts coroutines that each wait their own time before the voice, the particles or
 * the exit menu; the two click methods then leave the scene. WIN_TEXT steers all of this and is
 * read again after the waits, so it must be set before enabling and left alone afterwards.
 */
#include "WinScript.h"

#include <memory>

#include "GameHelper.h"
#include "Language.h"
#include "PlayTime.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/object.h"
#include "pollywick/particles.h"
#include "pollywick/ui.h"

// On a win with the default _TIME, the tune starts at once, the voice at 1.4 s, the particles at
// 1.8 s and the menu at 5 s. On a loss the voice comes at 0.8 s and no particles start.
void WinScript::onEnable() {
  GameHelper::RequestInterstitial();
  audioSource = self();
  audioSource->playOneShot(WIN_TEXT ? soundWin : soundLose);
  startCoroutine("showResultMenu", static_cast<float>(_TIME));
  if (WIN_TEXT) startCoroutine("startParticles", 1.8f);
  // The praise, or a gentle word after a loss, spoken as the tune ends.
  startCoroutine("sayResult", WIN_TEXT ? kPraiseAfter : kComfortAfter);

  // A language code outside 1..3 reads Portuguese here.
  using Language::Fallback;
  if (textWin && textWin->text) textWin->text->text = Language::pick(Texts::kResult, Fallback::Portuguese);
  if (txtContinue) txtContinue->text = Language::pick(Texts::kContinue, Fallback::Portuguese);
  if (txtExit) txtExit->text = Language::pick(Texts::kExit, Fallback::Portuguese);

  // Only the win text is hidden on a loss; the button labels set above are needed either way.
  if (!WIN_TEXT && textWin) textWin->setActive(false);
}

pw::Routine WinScript::showResultMenu(float wait) {
  co_await pw::seconds(wait);
  if (textWin) textWin->setActive(false);
  if (menuExit) menuExit->setActive(true);
  if (WIN_TEXT && gameObject().particles) gameObject().particles->stop();
}

pw::Routine WinScript::sayResult(float wait) {
  co_await pw::seconds(wait);
  // As the text, a language code outside 1..3 reads Portuguese.
  const int l = GameHelper::IDIOMA == 1 || GameHelper::IDIOMA == 2 ? GameHelper::IDIOMA : 3;
  // Language 2 after a win loads "frases/2/win"; a code of 7 after a loss loads "frases/3/lose".
  if (audioSource)
    audioSource->playOneShot(pw::loadClip("frases/" + std::to_string(l) + (WIN_TEXT ? "/win" : "/lose")));
}

pw::Routine WinScript::startParticles(float wait) {
  co_await pw::seconds(wait);
  if (gameObject().particles) gameObject().particles->play();
}

// Requesting the current scene again is what starts another round.
void WinScript::clickContinue() {
  GameHelper::ShowIntestitial();
  // Play time is up: the menu, which says it is time to rest.
  pw::requestScene(PlayClock::resting() ? "MainMenu" : pw::currentScene());
}

void WinScript::returnToMainMenu() {
  GameHelper::ShowIntestitial();
  pw::requestScene("MainMenu");
}

// The coroutine names passed to startCoroutine in onEnable must match the routine names registered
// here.
static const bool registered = pw::ScriptClass<WinScript>("WinScript")
                                   .field("soundWin", &WinScript::soundWin)
                                   .field("soundLose", &WinScript::soundLose)
                                   .runtimeField("audioSource", &WinScript::audioSource)
                                   .field("textWin", &WinScript::textWin)
                                   .field("menuExit", &WinScript::menuExit)
                                   .field("WIN_TEXT", &WinScript::WIN_TEXT)
                                   .field("txtContinue", &WinScript::txtContinue)
                                   .field("txtExit", &WinScript::txtExit)
                                   .field("_TIME", &WinScript::_TIME)
                                   .method("clickContinue", &WinScript::clickContinue)
                                   .method("returnToMainMenu", &WinScript::returnToMainMenu)
                                   .routine("showResultMenu", &WinScript::showResultMenu)
                                   .routine("startParticles", &WinScript::startParticles)
                                   .routine("sayResult", &WinScript::sayResult);
