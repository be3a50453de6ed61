/*
 * Runs the menu screen: it restores the saved language and difficulty, keeps them in step with the
 * buttons, and leads to the games and the parents' page. The choices live in the GameHelper
 * statics and in the settings store, and the select methods write both and then repaint the
 * buttons. The way to the parents' page is a timed hold: pointer down sets a flag, update adds up
 * the time, and pointer up decides.
 */
#include "MainMenu.h"

#include <memory>

#include "AdultGate.h"
#include "GameHelper.h"
#include "Language.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/clock.h"
#include "pollywick/kit.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/platform.h"
#include "pollywick/process_state.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"

// Static, so it outlives any one menu object; start and onDisable clear it for that reason.
bool MainMenu::parentalTouch = false;

// Game numbers count from 1, so game 4 is scenes[3], "Game4_Paint". Outside 1 to 12 the result is
// null, which loadGame takes as nothing to load.
const char* MainMenu::sceneOfGame(int n) {
  static const char* const scenes[] = {"Game1_Frog", "Game2_Animals",     "Game3_Memory",     "Game4_Paint",
                                       "Game5_Eggs", "Game6_Globos",      "Game7_Words",      "Game8_Unir",
                                       "Game9_Car",  "Game10_Relacionar", "Game11_Fisherman", "Game12_Formes"};
  return n >= 1 && n <= 12 ? scenes[n - 1] : nullptr;
}

void MainMenu::awake() {
  // The adverts SDK starts with every load of the menu; its answer is not needed.
  pw::platform().adverts().initialize([] {});
}

void MainMenu::start() {
  audioSrc = self();
  pw::platform().keepScreenOn(true);

  // A hold whose press was lost with another scene must not go on filling.
  parentalTouch = false;
  timeParentalTouch = 0;

  pw::Settings& store = pw::settings();
  // Only the app writes these; anything outside their range comes from a
  // damaged or hand-edited file, and would leave games without a level or a
  // voice: such a value reads as the default.
  auto stored = [&](const char* key, int last) {
    // A missing key reads as 1, which is in range and so logs no warning.
    int v = store.getInt(key, 1);
    if (v >= 1 && v <= last) return v;
    pw::log().warn(std::string("settings: ") + key + "=" + std::to_string(v) + " is out of range; using 1");
    return 1;
  };
  int lan = stored("LANGUAGE", 3);
  int dif = stored("DIFICULTAD", 2);
  // Goes through the same path as a tap, so it also writes the checked value back to the store: a
  // stored 7 becomes 1 there.
  selectDifficulty(dif);

  int count = store.getInt("RATE_COUNT", 0);
  // The count is tested before this start is added to it. Counting from 0, the first start finds 0
  // and does not ask; the sixteenth finds 15 and does, then the one that finds 30.
  if (count > 0 && count % 15 == 0) openRateDialog();
  // Past the 32-bit limit the count would wrap negative and never ask again.
  store.setInt("RATE_COUNT", count < INT32_MAX ? count + 1 : count);

  // The rate dialog follows the system's language, not the game's.
  int sys = Language::ofSystemCode(pw::platform().systemLanguage());
  // Pick gives null for English and for any unlisted system language, since these phrases have no
  // English entry; the scene's own label then stays.
  if (const char* t = Language::pick(sys, Texts::kRateQuestion); t && txtRateDialog) txtRateDialog->text = t;
  if (const char* t = Language::pick(sys, Texts::kRateYes); t && txtRateYes) txtRateYes->text = t;
  if (const char* t = Language::pick(sys, Texts::kRateNo); t && txtRateNo) txtRateNo->text = t;

  selectLanguage(lan);
}

void MainMenu::onDisable() {
  // The menu is going (a game tile tapped by a second finger): its hold goes too.
  parentalTouch = false;
  timeParentalTouch = 0;
}

void MainMenu::update() {
  // Time is added only while the button is held. The image fills in proportion: 1 second of a 4
  // second hold shows a quarter. Reaching the full time opens nothing here; the release does that.
  if (!parentalTouch) return;
  timeParentalTouch += pw::gameTime().deltaTime;
  if (parentalImage) parentalImage->fillAmount = timeParentalTouch / parentalTimeToOpen;
}

// The touch sound comes before the check, so a number without a scene still clicks but the menu
// stays.
void MainMenu::loadGame(int numberGame) {
  pw::play(audioSrc, soundTouch);
  const char* scene = sceneOfGame(numberGame);
  if (!scene) return;
  pw::requestScene(scene);
}

void MainMenu::selectLanguageWithSound(int lan) {
  // Voices are stored from language 1 at index 0. A language without a voice in the array is still
  // selected, just silently.
  if (lan >= 1 && lan <= static_cast<int>(arraySoundIdiomes.size()))
    pw::play(audioSrc, arraySoundIdiomes[static_cast<size_t>(lan - 1)]);
  selectLanguage(lan);
}

// Takes effect at once for whatever reads IDIOMA next, and is saved for the next start of the
// menu.
void MainMenu::selectLanguage(int lan) {
  GameHelper::IDIOMA = lan;
  pw::settings().setInt("LANGUAGE", lan);
  // Any value other than 1 or 2 lights the Portuguese flag. The others are dimmed by
  // opacityIdioma, given on a 0 to 255 scale: 51 becomes an alpha of 0.2.
  pw::Image* chosen = (lan == 1 ? btnUsa : lan == 2 ? btnEs : btnPt).get();
  float dim = static_cast<float>(opacityIdioma) / 255.f;
  for (pw::Image* flag : {btnUsa.get(), btnEs.get(), btnPt.get()})
    if (flag) flag->color = {1, 1, 1, flag == chosen ? 1.f : dim};
}

// A missing parent or child is skipped, so a scene may leave out any of these pictures.
static void showChild(pw::ObjectRef parent, const char* name, bool show) {
  if (!parent) return;
  if (pw::SceneObject* c = parent->findChild(name)) c->setActive(show);
}

void MainMenu::selectDifficulty(int dif) {
  // Must compare before DIFICULTAD is overwritten, or every choice would close the screen. With
  // level 1 set, touching 2 only moves the highlight and leaves the screen open; touching 2 again
  // confirms it and closes.
  if (dif == GameHelper::DIFICULTAD) closeDifficultyScreen();
  GameHelper::DIFICULTAD = dif;
  pw::settings().setInt("DIFICULTAD", dif);
  // Only 1 counts as easy; any other value is drawn as difficult. The chosen button stands at full
  // size with its "disabled" child hidden, the other shrinks to 0.9 and shows it.
  bool easy = dif == 1;
  if (btnFacil) btnFacil->setLocalScale(easy ? pw::Vec3{1, 1, 1} : pw::Vec3{0.9f, 0.9f, 0.9f});
  if (btnDificil) btnDificil->setLocalScale(easy ? pw::Vec3{0.9f, 0.9f, 0.9f} : pw::Vec3{1, 1, 1});
  showChild(btnFacil, "disabled", !easy);
  showChild(btnDificil, "disabled", easy);
  showChild(btnDificultad, "ImagenFacil", easy);
  showChild(btnDificultad, "ImagenDificil", !easy);
}

void MainMenu::closeDifficultyScreen() {
  if (diffultyScreen) diffultyScreen->setActive(false);
}

// The caller decides through exitScreen whether the exit button shows along with the difficulty
// screen.
void MainMenu::openDifficultyScreen(bool exitScreen) {
  pw::play(audioSrc, soundTouch);
  if (diffultyScreen) diffultyScreen->setActive(true);
  if (btnExitGame) btnExitGame->setActive(exitScreen);
}

void MainMenu::OnPointerDownParental() { parentalTouch = true; }

void MainMenu::OnPointerUpParental() {
  parentalTouch = false;
  // The hold must be longer than parentalTimeToOpen, not just equal to it. The time is cleared
  // only after this test, and on short holds too, so that brief touches do not add up to a long
  // one.
  if (timeParentalTouch > parentalTimeToOpen) {
    pw::play(audioSrc, soundTouch);
    pw::requestScene("ParentalScreen");
  }
  timeParentalTouch = 0;
}

void MainMenu::sendAnalyticsMsg(std::string) {}

void MainMenu::openRateDialog() {
  if (rateDialog) rateDialog->setActive(true);
}

void MainMenu::closeRateDialog() {
  if (rateDialog) rateDialog->setActive(false);
}

// The dialog's yes: the store link, past the grown-ups' gate (a child may
// well touch the big yes); in a kiosk no link opens and the dialog just goes.
void MainMenu::openLinkRateAndClose() {
  AdultGate::openLink(GameHelper::URL_ANDROID_MARKET_GAME);
  closeRateDialog();
}

// Registers how to put the static flag back to its starting value, as it belongs to the process
// and not to a scene.
static const bool registeredState = pw::registerProcessState("MainMenu", [] { MainMenu::parentalTouch = false; });
// The strings are the names the members are registered under; renaming a C++ member leaves them as
// they are, but changing a string changes the registered name.
static const bool registered = pw::ScriptClass<MainMenu>("MainMenu")
                                   .field("btnEs", &MainMenu::btnEs)
                                   .field("btnUsa", &MainMenu::btnUsa)
                                   .field("btnPt", &MainMenu::btnPt)
                                   .field("opacityIdioma", &MainMenu::opacityIdioma)
                                   .field("soundTouch", &MainMenu::soundTouch)
                                   .field("rateDialog", &MainMenu::rateDialog)
                                   .field("txtRateDialog", &MainMenu::txtRateDialog)
                                   .field("txtRateYes", &MainMenu::txtRateYes)
                                   .field("txtRateNo", &MainMenu::txtRateNo)
                                   .staticField("parentalTouch", &MainMenu::parentalTouch)
                                   .runtimeField("timeParentalTouch", &MainMenu::timeParentalTouch)
                                   .field("parentalImage", &MainMenu::parentalImage)
                                   .field("parentalTimeToOpen", &MainMenu::parentalTimeToOpen)
                                   .field("diffultyScreen", &MainMenu::diffultyScreen)
                                   .field("btnFacil", &MainMenu::btnFacil)
                                   .field("btnDificil", &MainMenu::btnDificil)
                                   .field("btnDificultad", &MainMenu::btnDificultad)
                                   .field("btnExitGame", &MainMenu::btnExitGame)
                                   .field("arraySoundIdiomes", &MainMenu::arraySoundIdiomes)
                                   .runtimeField("audioSrc", &MainMenu::audioSrc)
                                   .method("loadGame", &MainMenu::loadGame)
                                   .method("selectLanguageWithSound", &MainMenu::selectLanguageWithSound)
                                   .method("selectLanguage", &MainMenu::selectLanguage)
                                   .method("selectDifficulty", &MainMenu::selectDifficulty)
                                   .method("closeDifficultyScreen", &MainMenu::closeDifficultyScreen)
                                   .method("openDifficultyScreen", &MainMenu::openDifficultyScreen)
                                   .method("OnPointerDownParental", &MainMenu::OnPointerDownParental)
                                   .method("OnPointerUpParental", &MainMenu::OnPointerUpParental)
                                   .method("sendAnalyticsMsg", &MainMenu::sendAnalyticsMsg)
                                   .method("openRateDialog", &MainMenu::openRateDialog)
                                   .method("closeRateDialog", &MainMenu::closeRateDialog)
                                   .method("openLinkRateAndClose", &MainMenu::openLinkRateAndClose);
