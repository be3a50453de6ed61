#include "shell/WinScript.h"

#include <memory>

#include "engine/audio.h"
#include "engine/api.h"
#include "engine/object.h"
#include "engine/particles.h"
#include "engine/ui.h"
#include "shell/GameHelper.h"

void WinScript::OnEnable() {
  GameHelper::RequestInterstitial();
  audioSource = self();
  audioSource->PlayOneShot(WIN_TEXT ? soundWin : soundLose);
  StartCoroutine("showResultMenu", static_cast<float>(_TIME));
  if (WIN_TEXT) StartCoroutine("startParticles", 1.8f);

  struct Labels {
    const char *result, *cont, *exit;
  };
  static const Labels english{"GOOD JOB!", "Continue", "Exit"};
  static const Labels spanish{"¡BIEN HECHO!", "Continuar", "Salir"};
  static const Labels portuguese{"BEM FEITO!", "Continuar", "Sair"};
  const Labels& l = GameHelper::IDIOMA == 1 ? english : GameHelper::IDIOMA == 2 ? spanish : portuguese;
  if (textWin && textWin->text) textWin->text->text = l.result;
  if (txtContinue) txtContinue->text = l.cont;
  if (txtExit) txtExit->text = l.exit;

  if (!WIN_TEXT && textWin) textWin->setActive(false);
}

pw::Routine WinScript::showResultMenu(float wait) {
  co_await pw::seconds(wait);
  if (textWin) textWin->setActive(false);
  if (menuExit) menuExit->setActive(true);
  if (WIN_TEXT && gameObject().particles) gameObject().particles->stop();
}

pw::Routine WinScript::startParticles(float wait) {
  co_await pw::seconds(wait);
  if (gameObject().particles) gameObject().particles->play();
}

void WinScript::clickContinue() {
  GameHelper::ShowIntestitial();
  pw::requestScene(pw::currentScene());
}

void WinScript::returnToMainMenu() {
  GameHelper::ShowIntestitial();
  pw::requestScene("MainMenu");
}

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
                                   .routine("startParticles", &WinScript::startParticles);
