// The parents' page: store links, sharing, the consent dialog, credits.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <utility>

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/platform/engine_side.h"
#include "pollywick/focus.h"
#include "pollywick/input.h"
#include "pollywick/object.h"
#include "pollywick/paths.h"
#include "pollywick/platform.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"
#include "shell/CreditsView.h"
#include "shell/GameHelper.h"
#include "shell/Links.h"
#include "shell/LocalizedText.h"
#include "shell/ParentalScreen.h"
#include "tests/harness.h"
#include "tests/shell/fakes.h"
#include "tests/shell/gate.h"

namespace {

// Each case builds its own harness with no scene, sets the language and only then loads the page,
// so the labels come from a load that already knows the language.
TEST(ParentalScreen, LabelsFollowTheChosenLanguage) {
  struct Case {
    int idioma;
    const char *rate, *more, *share, *title, *quit, *effects, *paintings, *privacy;
  } cases[] = {
      {1, "Rate", "More games", "Share", "For parents", "Quit", "Effects", "Saved paintings go to:", "no tracking"},
      {2, "Puntuar", "Más juegos", "Compartir", "Para madres y padres", "Salir", "Efectos",
       "Los dibujos guardados van a:", "sin rastreo"},
      {3, "Avalie", "Mais jogos", "Compartilhar", "Para mães e pais", "Sair", "Efeitos",
       "As pinturas salvas vão para:", "sem rastreamento"}};
  for (auto c : cases) {
    Harness h;
    GameHelper::IDIOMA = c.idioma;
    ASSERT_TRUE(h.load("ParentalScreen"));
    h.frame();
    EXPECT_EQ(h.object("Canvas/Page/Links/List/Rate/Label")->text->text, c.rate);
    EXPECT_EQ(h.object("Canvas/Page/Links/List/MoreGames/Label")->text->text, c.more);
    EXPECT_EQ(h.object("Canvas/Page/Links/List/Share/Label")->text->text, c.share);
    EXPECT_EQ(h.object("Canvas/Title")->text->text, c.title);
    EXPECT_EQ(h.object("Canvas/Page/Links/List/Quit/Label")->text->text, c.quit);
    EXPECT_EQ(h.object("Canvas/Page/Settings/Effects/Label")->text->text, c.effects);
    // The note is the caption, a line break and the folder. The folder is built from picturesDir()
    // here as well, so the expected text holds on machines with different home folders.
    EXPECT_EQ(h.object("Canvas/Page/About/Paintings/Body")->text->text,
              std::string(c.paintings) + "\n" + pw::picturesDir() + "/TinyTrail");
    // Only a key phrase is looked for, so the rest of the privacy note can be reworded without
    // touching this test.
    EXPECT_NE(h.object("Canvas/Page/About/Privacy/Body")->text->text.find(c.privacy), std::string::npos);
  }
}

// Runs the dialog once for each answer in a fresh harness, so the refusal is not checked against a
// value the acceptance left behind.
TEST(ParentalScreen, ConsentAnswerIsStoredAndTheDialogCloses) {
  for (bool accept : {true, false}) {
    Harness h;
    // The recording adverts must be in place before the page loads. With the desktop's offline
    // adverts the button that opens the dialog is hidden, and the tap below would have nothing to
    // hit.
    installRecordingAdverts(false);
    ASSERT_TRUE(h.load("ParentalScreen"));
    h.frame();
    h.tap("Canvas/Page/Links/List/Adverts");
    ASSERT_TRUE(h.object("Canvas/Consent")->activeSelf());
    h.tap(accept ? "Canvas/Consent/Panel/Accept" : "Canvas/Consent/Panel/Refuse");
    EXPECT_FALSE(h.object("Canvas/Consent")->activeSelf());
    EXPECT_EQ(GameHelper::GDPR_ACCEPTED, accept);
    // The default of -1 tells a stored refusal, which is 0, from an answer that was never written.
    EXPECT_EQ(pw::settings().getInt("GDPR_ACCEPTED", -1), accept ? 1 : 0);
  }
}

// Both buttons ask at the gate, so each tap is followed by its own answer before the next one. The
// opened links are then in tap order: the game's page first, the publisher's search second.
TEST(ParentalScreen, StoreButtonsOpenTheStoresWebPagesPastTheGate) {
  Harness h("ParentalScreen");
  h.frame();
  h.tap("Canvas/Page/Links/List/Rate");
  answerGate(h);
  h.tap("Canvas/Page/Links/List/MoreGames");
  answerGate(h);
  auto links = pw::platform().openedLinks();
  ASSERT_EQ(links.size(), 2u);
  // The game's address is kept in its Android form and turned into a web address on the desktop.
  // The two checks that follow pin down that form without naming the whole link: rfind with
  // position 0 matches only at the start of the string.
  EXPECT_EQ(links[0], desktopAddressOf(GameHelper::URL_ANDROID_MARKET_GAME));
  EXPECT_EQ(links[0].rfind("https://", 0), 0u);
  EXPECT_NE(links[0].find("/store/apps/details?id="), std::string::npos);
  EXPECT_NE(links[1].find("/store/search?q=pub:"), std::string::npos);
}

TEST(Links, OnlyWebAndStoreLinksOpen) {
  GameHelper::ResetStatics();
  struct Case {
    std::string link;
    bool opens;
  } cases[] = {{"https://example.org/page", true},
               {"http://example.org", true},
               {"market://details?id=org.pollywick.app", true},
               {"market://search?q=pub:Marvolt", true},
               {"", false},
               {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},
               {"market://unknown", false},
               {"https://", false},
               {"https:///etc/passwd", false},
               {"https://example.org/a b", false},
               {"https://example.org/\"; rm -rf ~", false},
               {"ftp://example.org", false}};
  for (auto& c : cases) {
    // A new harness for each link starts with no opened links, so the count below is exactly 1 or
    // 0 and does not add up over the cases.
    Harness h;
    EXPECT_EQ(openStoreLink(c.link), c.opens) << c.link;
    EXPECT_EQ(pw::platform().openedLinks().size(), c.opens ? 1u : 0u) << c.link;
    if (!c.opens) {
      // A refusal is also logged, as the newest entry and with the link as it was given. The empty
      // link therefore logs the prefix alone.
      EXPECT_EQ(h.dump()["log"].back(), "refused link: " + c.link);
    }
  }
}

TEST(Share, AndroidIntentCarriesExactlyTitleTextAndSubjectAsPlainText) {
  Harness h("ParentalScreen");
  auto bridge = std::make_unique<RecordingBridge>();
  // The plain pointer is taken before the move, because the platform owns the bridge afterwards
  // and the unique_ptr here is then empty.
  RecordingBridge* calls = bridge.get();
  pw::EnginePlatform::setAndroid(std::move(bridge));
  h.frame();
  h.tap("Canvas/Page/Links/List/Share");
  h.frame();
  EXPECT_TRUE(gateShown(h)) << "the share sheet leaves the app: the gate asks first";
  // Until the gate is answered not even the intent is created, so a child's tap leaves no trace on
  // the Android side.
  EXPECT_TRUE(calls->calls.empty());
  answerGate(h);
  const std::string I = "android.content.Intent.";
  // The comparison covers order and number as well as content: an extra field, a missing one or a
  // swapped pair fails. #1 is the intent the first call creates, and the last call hands that same
  // object over to be started.
  std::vector<std::string> expected = {
      "new android.content.Intent",
      "#1 setAction(" + I + "ACTION_SEND)",
      "#1 putExtra(" + I + "EXTRA_TITLE, Pollywick 3)",
      "#1 putExtra(" + I + "EXTRA_TEXT, " + GameHelper::URL_ANDROID_PLAYSTORE_GAME + ")",
      "#1 putExtra(" + I + "EXTRA_SUBJECT, Marvolt games)",
      "#1 setType(text/plain)",
      "#100 startActivity(#1)"};
  EXPECT_EQ(calls->calls, expected);
  // The Android share replaces the desktop's copy; it does not do both.
  EXPECT_TRUE(pw::platform().clipboard().empty());
}

// On the desktop nothing leaves the app, so there is no gate to answer: the link is on the
// clipboard and the note is up right after the tap.
TEST(Share, DesktopCopiesTheLinkAndSaysSoInTheChosenLanguage) {
  struct Case {
    int idioma;
    const char* note;
  } cases[] = {{1, "Link copied! Paste it to share."},
               {2, "¡Enlace copiado! Pégalo para compartirlo."},
               {3, "Link copiado! Cole para compartilhar."}};
  for (auto c : cases) {
    Harness h("ParentalScreen");
    // The scene is already loaded here, but the first frame has not run. The note is expected in
    // this language all the same.
    GameHelper::IDIOMA = c.idioma;
    h.frame();
    h.tap("Canvas/Page/Links/List/Share");
    EXPECT_EQ(pw::platform().clipboard(), GameHelper::URL_ANDROID_PLAYSTORE_GAME);
    EXPECT_EQ(pw::platform().toastText(), c.note);
    // Four seconds are enough for the note to run out.
    h.advance(4);
    EXPECT_TRUE(pw::platform().toastText().empty()) << "the note goes away by itself";
  }
}

// A host with a share sheet (a browser's) takes the share; the link is not
// copied then. Its saved pictures go to the downloads, and the page says so.
TEST(Share, AHostShareSheetTakesTitleLinkAndSubject) {
  // Stands in for a host with a share sheet. It writes through a pointer to the test's own vector,
  // because setHost takes ownership of the object and the test keeps only the results.
  struct Sheet : pw::HostServices {
    std::vector<std::string>* shared;
    bool share(const std::string& title, const std::string& text, const std::string& subject) override {
      *shared = {title, text, subject};
      // Returning true says the share was taken, which is what keeps the link off the clipboard.
      return true;
    }
    // Makes the page name the downloads instead of a folder; the last check of this test reads
    // that text.
    bool picturesDownloaded() const override { return true; }
    bool hasShareSheet() const override { return true; }
  };
  std::vector<std::string> shared;
  Harness h("ParentalScreen");
  auto sheet = std::make_unique<Sheet>();
  sheet->shared = &shared;
  // The host and the language are set after the load but before the first frame. The paintings
  // note must still show both, so the page may not settle that text during the load.
  pw::EnginePlatform::setHost(std::move(sheet));
  GameHelper::IDIOMA = 2;
  h.frame();
  h.tap("Canvas/Page/Links/List/Share");
  h.frame();
  EXPECT_TRUE(gateShown(h));
  // The sheet gets nothing while the gate is still open.
  EXPECT_TRUE(shared.empty());
  answerGate(h);
  EXPECT_EQ(shared, (std::vector<std::string>{"Pollywick 3", GameHelper::URL_ANDROID_PLAYSTORE_GAME, "Marvolt games"}));
  EXPECT_TRUE(pw::platform().clipboard().empty());
  EXPECT_EQ(h.object("Canvas/Page/About/Paintings/Body")->text->text, "Los dibujos guardados van a:\ntus descargas");
}

TEST(ParentalScreen, GoesHome) {
  Harness h("ParentalScreen");
  h.frame();
  h.tap("Canvas/Home");
  h.frame();
  EXPECT_EQ(h.engine().sceneName(), "MainMenu");
}

// ---- Credits ----------------------------------------------------------------

CreditsView& creditsOf(Harness& h) { return *h.object("Canvas/Page/About/Credits/Body")->script<CreditsView>(); }

// Plays one finger's whole gesture: down, eight equal moves with a frame after each, then up at
// the end point. A dy of -200 gives moves of 25 each, so the page sees a steady drag and not one
// jump. Y grows upwards, so a positive dy pushes the text up and shows later lines. The finger
// number must stay the same throughout, as it ties the events together.
void drag(Harness& h, pw::Vec2 from, float dy) {
  pw::inputDevice().pointerDown(3, from);
  h.frame();
  for (int i = 1; i <= 8; ++i) {
    pw::inputDevice().pointerMove(3, {from.x, from.y + dy * static_cast<float>(i) / 8});
    h.frame();
  }
  pw::inputDevice().pointerUp(3, {from.x, from.y + dy});
  h.frame();
}

// Reads every line of the credits, not just the window on screen, so names further down count too.
TEST(Credits, SayWhatWhoAndWhichLicenceInTheChosenLanguageWithoutFilesOrTools) {
  struct Case {
    int idioma;
    const char *heading, *pictures;
  } cases[] = {{1, "Credits", "Pictures"}, {2, "Créditos", "Imágenes"}, {3, "Créditos", "Imagens"}};
  for (auto c : cases) {
    Harness h;
    GameHelper::IDIOMA = c.idioma;
    ASSERT_TRUE(h.load("ParentalScreen"));
    h.frame();
    EXPECT_EQ(h.object("Canvas/Page/About/Credits/Heading")->text->text, c.heading);
    std::string all;
    // Lines are joined with a space so that a phrase the wrapping has split, such as "SIL Open
    // Font License", is still found.
    for (auto& l : creditsOf(h).allLines()) all += l + " ";
    for (const char* must :
         {c.pictures, "Twemoji", "CC BY 4.0", "Andika", "SIL Open Font License", "espeak-ng", "GPL 3.0", "Pollywick"})
      EXPECT_NE(all.find(must), std::string::npos) << must << " in\n" << all;
    // File endings, folders and tool names are of no use to a parent, and the last three are
    // markup that would show if the source text came through unconverted.
    for (const char* never : {".svg", ".ogg", "images/", "tools/", "sox", "|", "`", "**"})
      EXPECT_EQ(all.find(never), std::string::npos) << never << " in\n" << all;
  }
}

// With 8 columns, "álé béc" fits: it has 7 characters, though 10 bytes in UTF-8, so the width must
// be counted in characters. Adding " déf" would make 11, so that word starts a new line. The
// 20-letter word is longer than the column and stays whole on a line of its own. The heading marks
// go, and an empty line stands before the second heading but not before the first.
TEST(Credits, WrapKeepsEveryWordWithinTheColumnsAndSetsHeadingsApart) {
  auto lines = CreditsView::wrap("## One\nálé béc déf\n\n## Two\nsupercalifragilistic x\n", 8);
  std::vector<std::string> expected = {"One", "álé béc", "déf", "", "Two", "supercalifragilistic", "x"};
  EXPECT_EQ(lines, expected);
}

// Each window of lines, drawn at the label's size, fits its box, so the
// renderer never shrinks it: the text stays at least 32 px at 1080p.
TEST(Credits, TextIsAtLeast32PixelsAndEveryWindowFitsItsBox) {
  // Uses the game's own copy of the font when there is one, otherwise the system's. The assertion
  // after it stops the test with a clear failure if neither exists.
  std::string font = pw::findResource("fonts/Andika-Bold.ttf");
  if (font.empty()) font = "/usr/share/fonts/truetype/andika/Andika-Bold.ttf";
  ASSERT_TRUE(std::filesystem::exists(font));
  for (int idioma : {1, 2, 3}) {
    Harness h;
    GameHelper::IDIOMA = idioma;
    ASSERT_TRUE(h.load("ParentalScreen"));
    h.frame();
    pw::SceneObject* body = h.object("Canvas/Page/About/Credits/Body");
    // The font size is in canvas units; the scale turns it into screen pixels, the unit of the 32
    // pixel limit. The box sizes below are converted in the same way.
    const float px = body->text->fontSize * h.engine().canvasScale();
    EXPECT_GE(px, 32.f);
    // SDL_ttf may already be running, and TTF_Init is called only if it is not. It returns 0 on
    // success.
    ASSERT_EQ(TTF_WasInit() > 0 || TTF_Init() == 0, true);
    TTF_Font* f = TTF_OpenFont(font.c_str(), static_cast<int>(px));
    ASSERT_NE(f, nullptr);
    CreditsView& v = creditsOf(h);
    // Without this the loop below could pass after looking at a single window.
    ASSERT_GT(v.maxOffset(), 0) << "more than one window: it must scroll";
    // Walks through each possible window, the last included. scrollBy takes a distance, so the
    // wanted offset is turned into one: 0 on the first round, then 1 each time. The label's text
    // is read straight after it, with no frame between.
    for (int at = 0; at <= v.maxOffset(); ++at) {
      v.scrollBy(at - v.offset());
      std::istringstream shown(body->text->text);
      std::string line;
      int count = 0;
      while (std::getline(shown, line)) {
        ++count;
        int w = 0, hgt = 0;
        // Measures with the real font, since the column count used for wrapping says nothing about
        // how wide the letters are.
        TTF_SizeUTF8(f, line.c_str(), &w, &hgt);
        EXPECT_LE(static_cast<float>(w), body->size().x * h.engine().canvasScale()) << line;
      }
      // The height is the number of lines times the font's line spacing. Empty lines count too,
      // because they take up room in the box.
      EXPECT_LE(static_cast<float>(count * TTF_FontLineSkip(f)), body->size().y * h.engine().canvasScale())
          << "window at " << at;
    }
    TTF_CloseFont(f);
  }
}

TEST(Credits, AFingerDragScrollsAndTheEndsHold) {
  Harness h("ParentalScreen");
  h.frame();
  CreditsView& v = creditsOf(h);
  const std::string first = h.object("Canvas/Page/About/Credits/Body")->text->text;
  pw::Vec2 mid = h.object("Canvas/Page/About/Credits/Body")->worldCenter();
  // The offset is clamped, so pulling down at the very top leaves it at 0.
  drag(h, mid, -200);  // down at the top: nothing above
  EXPECT_EQ(v.offset(), 0);
  float thumbTop = h.object("Canvas/Page/About/Credits/Bar/Thumb")->worldCenter().y;
  // The drag is 3 * 55 + 10 = 175 units. At 55 a line that is three whole lines, and the 10 left
  // over do not make a fourth.
  drag(h, mid, 3 * 55.f + 10);  // up by three lines
  EXPECT_EQ(v.offset(), 3);
  EXPECT_NE(h.object("Canvas/Page/About/Credits/Body")->text->text, first);
  // After three lines the window begins with index 3 of the full text, its fourth line.
  EXPECT_EQ(h.object("Canvas/Page/About/Credits/Body")->text->text.substr(0, v.allLines()[3].size()), v.allLines()[3]);
  EXPECT_LT(h.object("Canvas/Page/About/Credits/Bar/Thumb")->worldCenter().y, thumbTop) << "the thumb follows";
  // Far more than the text is long, so it must stop at the last full window. The drag back of 60
  // units then gives one line at once: the overshoot is not stored up and need not be undone
  // first.
  drag(h, mid, 5000);
  EXPECT_EQ(v.offset(), v.maxOffset());
  drag(h, mid, -55.f - 5);
  EXPECT_EQ(v.offset(), v.maxOffset() - 1);
  // A drag that starts outside the credits moves nothing.
  int before = v.offset();
  // Where the finger goes down decides. The drag is long enough to scroll several lines had it
  // begun on the credits.
  drag(h, h.object("Canvas/Page/Settings")->worldCenter(), -400);
  EXPECT_EQ(v.offset(), before);
}

TEST(Credits, TheMouseWheelScrolls) {
  Harness h("ParentalScreen");
  h.frame();
  CreditsView& v = creditsOf(h);
  pw::inputDevice().wheel(-1);  // towards the user: further down the text
  h.frame();
  // One notch of the wheel moves two lines, and one notch back returns to the top.
  EXPECT_EQ(v.offset(), 2);
  pw::inputDevice().wheel(1);
  h.frame();
  h.frame();
  EXPECT_EQ(v.offset(), 0);
}

// ---- What a parent sets and sees --------------------------------------------

HarnessOptions withSettings(const std::string& file) {
  // Two harnesses given the same path share one settings file, which is how a test plays a second
  // run of the app.
  HarnessOptions o;
  o.settingsPath = file;
  return o;
}

// Each tap changes a volume by 20. Effects go 100, 80, 60. Voices go 80, 100, stay at 100 because
// that is the top, and end at 80.
TEST(ParentalScreen, VolumesAreStoredComeBackNextRunAndScaleWhatPlays) {
  std::filesystem::path dir = makeTempDir();
  const std::string file = (dir / "settings.ini").string();
  {
    // The inner block ends the first run before the second harness opens the same file.
    Harness h("ParentalScreen", withSettings(file));
    h.frame();
    EXPECT_FLOAT_EQ(h.object("Canvas/Page/Settings/Effects/Track/Level")->image->fillAmount, 1.f) << "full at first";
    h.tap("Canvas/Page/Settings/Effects/Down");
    h.tap("Canvas/Page/Settings/Effects/Down");
    h.tap("Canvas/Page/Settings/Voices/Down");
    h.tap("Canvas/Page/Settings/Voices/Up");
    h.tap("Canvas/Page/Settings/Voices/Up");  // already full: stays
    h.tap("Canvas/Page/Settings/Voices/Down");
    // The settings hold whole percentages while the bar and the audio use fractions: 60 is stored,
    // 0.6 is shown and played.
    EXPECT_EQ(pw::settings().getInt(pw::kEffectsVolumeKey, -1), 60);
    EXPECT_EQ(pw::settings().getInt(pw::kVoicesVolumeKey, -1), 80);
    EXPECT_FLOAT_EQ(h.object("Canvas/Page/Settings/Effects/Track/Level")->image->fillAmount, 0.6f);
    EXPECT_FLOAT_EQ(h.object("Canvas/Page/Settings/Voices/Track/Level")->image->fillAmount, 0.8f);
    // The new level answers each tap at that level; a voice counts the steps.
    auto& played = pw::audio().played();
    ASSERT_FALSE(played.empty());
    // The last tap set the voices to 80, the fourth step of 20, so the clip heard is number 4.
    EXPECT_EQ(played.back().clip, "numeros/1/translate_tts.4");
    EXPECT_FLOAT_EQ(played.back().volume, 0.8f);
  }
  Harness h("ParentalScreen", withSettings(file));
  h.frame();
  EXPECT_FLOAT_EQ(h.object("Canvas/Page/Settings/Effects/Track/Level")->image->fillAmount, 0.6f);
  h.tap("Canvas/Page/Links/List/Rate");  // its touch sound is an effect
  ASSERT_FALSE(pw::audio().played().empty());
  EXPECT_EQ(pw::audio().played().back().clip, "sounds/touch");
  EXPECT_FLOAT_EQ(pw::audio().played().back().volume, 0.6f);
  // The tap on Rate opened the gate; it is closed so that the taps below reach the settings.
  gate(h).close();
  // Silenced effects still store and play nothing to hear.
  for (int i = 0; i < 5; ++i) h.tap("Canvas/Page/Settings/Effects/Down");
  EXPECT_EQ(pw::settings().getInt(pw::kEffectsVolumeKey, -1), 0);
  std::filesystem::remove_all(dir);
}

// Scanning is off until a parent turns it on; plus turns it on at its slowest
// step and speeds it up to 1 s, minus slows it down and, past 3 s, turns it off.
TEST(ParentalScreen, ScanningIsTurnedOnItsStepChosenAndItIsStored) {
  std::filesystem::path dir = makeTempDir();
  const std::string file = (dir / "settings.ini").string();
  Harness h("ParentalScreen", withSettings(file));
  h.frame();
  const std::string value = "Canvas/Page/Settings/Scanning/Value";
  EXPECT_EQ(h.object(value)->text->text, "Off");
  EXPECT_FALSE(pw::scanning());
  struct Step {
    const char* button;
    // Walks the whole range and tries both ends twice: a further plus at 1 s stays at 1 s, and a
    // further minus at Off stays Off. The final plus leaves scanning on at 3 s, the state the
    // checks below expect.
    const char* shows;
  } steps[] = {{"Up", "3 s"},   {"Up", "2.5 s"},   {"Up", "2 s"},   {"Up", "1.5 s"},   {"Up", "1 s"},
               {"Up", "1 s"},   {"Down", "1.5 s"}, {"Down", "2 s"}, {"Down", "2.5 s"}, {"Down", "3 s"},
               {"Down", "Off"}, {"Down", "Off"},   {"Up", "3 s"}};
  for (const Step& s : steps) {
    h.tap(std::string("Canvas/Page/Settings/Scanning/") + s.button);
    EXPECT_EQ(h.object(value)->text->text, s.shows) << s.button;
  }
  EXPECT_TRUE(pw::scanning());
  EXPECT_FLOAT_EQ(pw::scanStepSeconds(), 3.f);
  h.frame();
  // A second settings object opened on the same file shows what was really written to disk, not
  // what the running page holds in memory.
  pw::Settings again;
  pw::EngineSettings::open(again, file);
  EXPECT_EQ(again.getInt(pw::kScanKey, -1), 1);
  // The step is stored in milliseconds, so 3 s reads as 3000.
  EXPECT_EQ(again.getInt(pw::kScanSpeedKey, -1), 3000);
  // In the chosen language.
  GameHelper::IDIOMA = 2;
  // Scanning stands at 3 s, the slowest step, so a single minus turns it off. The page is then
  // loaded again to have its labels written in Spanish.
  h.tap("Canvas/Page/Settings/Scanning/Down");
  h.load("ParentalScreen");
  h.frame();
  EXPECT_EQ(h.object(value)->text->text, "No");
  EXPECT_EQ(h.object("Canvas/Page/Settings/Scanning/Label")->text->text, "Barrido");
  std::filesystem::remove_all(dir);
}

TEST(ParentalScreen, QuitQuitsTheApp) {
  Harness h("ParentalScreen");
  h.frame();
  ASSERT_TRUE(h.object("Canvas/Page/Links/List/Quit")->activeInHierarchy());
  // Checked before the tap as well, so that the request below can only come from the button. No
  // gate is asked on this way out.
  EXPECT_FALSE(pw::platform().quitRequested());
  h.tap("Canvas/Page/Links/List/Quit");
  EXPECT_TRUE(pw::platform().quitRequested());
}

// A classroom kiosk: no way out of the app, neither Quit nor a store link.
TEST(ParentalScreen, AKioskOffersNoQuitAndNoStoreLinkButKeepsEverythingElse) {
  HarnessOptions kiosk;
  kiosk.kiosk = true;
  Harness h("", kiosk);
  ASSERT_TRUE(h.load("ParentalScreen"));
  h.frame();
  EXPECT_FALSE(h.object("Canvas/Page/Links/List/Quit")->activeInHierarchy());
  // The tap is tried even though the button is hidden. Whether it lands on something or not, no
  // quit may be requested.
  EXPECT_FALSE(h.tap("Canvas/Page/Links/List/Quit") && pw::platform().quitRequested());
  EXPECT_FALSE(pw::platform().quitRequested());
  for (const char* hidden : {"Canvas/Page/Links/List/Rate", "Canvas/Page/Links/List/MoreGames"})
    EXPECT_FALSE(h.object(hidden)->activeInHierarchy()) << hidden;
  for (const char* shown : {"Canvas/Home", "Canvas/ShareCorner", "Canvas/Page/Settings", "Canvas/Page/About/Credits"})
    EXPECT_TRUE(h.object(shown)->activeInHierarchy()) << shown;
}

// Share, left alone in its column by a kiosk, waits in the corner opposite
// the house, and the two panels stand evenly, in every shape of screen; it
// shares as before. Elsewhere it stays in its column.
TEST(ParentalScreen, ShareLeftAloneGoesToTheCornerAndThePanelsStandEvenly) {
  {
    // The ordinary page comes first for comparison: there Share is in its column and the corner
    // button is off, so only one of the two shows.
    Harness h("ParentalScreen");
    h.frame();
    EXPECT_TRUE(h.object("Canvas/Page/Links/List/Share")->activeInHierarchy());
    EXPECT_FALSE(h.object("Canvas/ShareCorner")->activeInHierarchy());
  }
  HarnessOptions kiosk;
  kiosk.kiosk = true;
  // A wide screen, a squarer one and an upright one. The size goes into the options before the
  // harness is built, so every shape gets its own load and layout.
  for (auto [w, hgt] : {std::pair{1920, 1080}, std::pair{1024, 768}, std::pair{800, 1280}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
    kiosk.width = w;
    kiosk.height = hgt;
    Harness h("", kiosk);
    ASSERT_TRUE(h.load("ParentalScreen"));
    h.frame();
    EXPECT_FALSE(h.object("Canvas/Page/Links")->activeInHierarchy());
    const pw::Bounds home = h.object("Canvas/Home")->worldBounds();
    const pw::Bounds corner = h.object("Canvas/ShareCorner")->worldBounds();
    // Compares the gap left of the house with the gap right of the corner button. If the house
    // starts 40 pixels in on a 1920 wide screen, the button must end at 1880, give or take 2.
    EXPECT_NEAR(home.min.x, w - corner.max.x, 2) << "mirrors the house";
    EXPECT_NEAR(home.center().y, corner.center().y, 2);
    const pw::Bounds settings = h.object("Canvas/Page/Settings")->worldBounds();
    const pw::Bounds about = h.object("Canvas/Page/About")->worldBounds();
    // Takes the outer edges of both panels together, so the check works whether they stand side by
    // side or one above the other.
    const float left = std::min(settings.min.x, about.min.x), right = std::max(settings.max.x, about.max.x);
    EXPECT_NEAR(left, w - right, 2) << "the panels stand in the middle";
    ASSERT_TRUE(h.tap("Canvas/ShareCorner"));
    h.frame();
    EXPECT_EQ(pw::platform().clipboard(), GameHelper::URL_ANDROID_PLAYSTORE_GAME) << "it shares as the column's did";
  }
}

TEST(ParentalScreen, TheAdvertsButtonShowsOnlyWhereAnAdvertCanEverShow) {
  {
    Harness h("ParentalScreen");  // the desktop's offline adverts
    h.frame();
    EXPECT_FALSE(h.object("Canvas/Page/Links/List/Adverts")->activeInHierarchy());
  }
  Harness h;
  // Adverts that could show are installed before the load, and the same page then offers the
  // button.
  installRecordingAdverts(false);
  ASSERT_TRUE(h.load("ParentalScreen"));
  h.frame();
  EXPECT_TRUE(h.object("Canvas/Page/Links/List/Adverts")->activeInHierarchy());
  EXPECT_EQ(h.object("Canvas/Page/Links/List/Adverts/Label")->text->text, "Adverts");
}

}  // namespace
