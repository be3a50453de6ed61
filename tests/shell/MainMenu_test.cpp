// The menu as a child and a parent meet it, through the headless runner.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>

#include "engine/audio/audio.h"
#include "engine/platform/engine_side.h"
#include "pollywick/object.h"
#include "pollywick/platform.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"
#include "shell/GameHelper.h"
#include "shell/MainMenu.h"
#include "tests/harness.h"
#include "tests/shell/fakes.h"

namespace {

const char* kFlags = "Canvas/Top/";
// Reads how strongly a flag is drawn: the chosen language has alpha 1, the others are dimmed to
// 80/255. The tests use it to see which language the menu shows as chosen.
float flagAlpha(Harness& h, const std::string& flag) {
  return h.object(std::string(kFlags) + flag + "/Flag")->image->color.a;
}

// The stream is a temporary, closed at the end of the statement, so the text is on disk before a
// harness opens the same path. Whatever the file held before is replaced.
void writeSettings(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(MainMenu, FirstRunWithEmptyStoreChoosesEnglishEasyAndCountsOneStart) {
  Harness h("MainMenu");
  h.frame();
  EXPECT_FLOAT_EQ(flagAlpha(h, "FlagUsa"), 1.f);
  EXPECT_FLOAT_EQ(flagAlpha(h, "FlagEs"), 80.f / 255.f);
  EXPECT_FLOAT_EQ(flagAlpha(h, "FlagPt"), 80.f / 255.f);
  EXPECT_EQ(GameHelper::IDIOMA, 1);
  EXPECT_EQ(GameHelper::DIFICULTAD, 1);
  auto* easy = h.object("Canvas/DifficultyScreen/Panel/Easy");
  EXPECT_FLOAT_EQ(easy->localScale().x, 1.f);
  EXPECT_FALSE(h.object("Canvas/DifficultyScreen")->activeSelf());
  EXPECT_FALSE(h.object("Canvas/RateDialog")->activeSelf());
  EXPECT_TRUE(h.object("Canvas/Top/Difficulty/ImagenFacil")->activeSelf());
  EXPECT_FALSE(h.object("Canvas/Top/Difficulty/ImagenDificil")->activeSelf());
  // Each frame ends by saving: read the file as the next run would.
  pw::Settings again;
  // A second Settings object reads the file itself, not the values held in memory. The fallback of
  // -1 tells a key that was never written from one stored as 1.
  pw::EngineSettings::open(again, h.settingsPath());
  EXPECT_EQ(again.getInt("RATE_COUNT", -1), 1);
  EXPECT_EQ(again.getInt("LANGUAGE", -1), 1);
  EXPECT_EQ(again.getInt("DIFICULTAD", -1), 1);
}

// The dialog goes by the count stored before this start, and the start then adds one: a stored 15
// shows it and leaves 16, while 14 stays quiet and leaves 15. Zero is a multiple of fifteen too,
// but a first run must not ask.
TEST(MainMenu, RateDialogOnEveryFifteenthCountedStart) {
  struct Case {
    int stored;
    bool shown;
  } cases[] = {{0, false}, {1, false}, {14, false}, {15, true}, {16, false}, {30, true}, {45, true}};
  for (auto c : cases) {
    auto dir = makeTempDir();
    std::string path = (dir / "s.ini").string();
    writeSettings(path, "RATE_COUNT=" + std::to_string(c.stored) + "\n");
    HarnessOptions o;
    o.settingsPath = path;
    Harness h("MainMenu", o);
    h.frame();
    EXPECT_EQ(h.object("Canvas/RateDialog")->activeSelf(), c.shown) << "count " << c.stored;
    EXPECT_EQ(pw::settings().getInt("RATE_COUNT"), c.stored + 1);
    std::filesystem::remove_all(dir);
  }
}

TEST(MainMenu, RateDialogTextFollowsSystemLanguageNotGameLanguage) {
  struct Case {
    const char* sys;
    const char* question;
    const char* yes;
    const char* no;
  } cases[] = {
      {"es", "Su opinión es importante, ¿le gustaría calificar esta aplicación?", "Si", "No"},
      {"pt", "A sua opinião é importante, que gostaria de votar neste aplicativo?", "Sim", "Não"},
      {"de", "Your opinion matters to us. Would you like to rate this app?", "Yes", "No"},
  };
  for (auto c : cases) {
    HarnessOptions o;
    o.systemLanguage = c.sys;
    // The harness starts with no scene, so the game language can be stored before the menu loads
    // and reads it. Keeping it at English while the system language varies shows which of the two
    // the dialog follows; "de" has no text of its own and gets the English one.
    Harness h("", o);
    pw::settings().setInt("LANGUAGE", 1);
    ASSERT_TRUE(h.load("MainMenu"));
    h.frame();
    EXPECT_EQ(h.object("Canvas/RateDialog/Panel/Question")->text->text, c.question) << c.sys;
    EXPECT_EQ(h.object("Canvas/RateDialog/Panel/Yes/Label")->text->text, c.yes);
    EXPECT_EQ(h.object("Canvas/RateDialog/Panel/No/Label")->text->text, c.no);
    EXPECT_EQ(GameHelper::IDIOMA, 1);
    EXPECT_FLOAT_EQ(flagAlpha(h, "FlagUsa"), 1.f);
  }
}

// The limit itself is not enough: 160 frames make 160 / 64 = 2.5 s and the menu stays, while 161
// make 2.515625 s and the parents' page opens. The page is looked for after the release, not
// during the hold.
TEST(MainMenu, ParentalHoldMustLastLongerThanTheHoldTime) {
  // 1/64 s frames add up exactly: 160 frames are exactly 2.5 s.
  struct Case {
    int frames;
    bool opens;
  } cases[] = {{160, false}, {161, true}, {60, false}};
  for (auto c : cases) {
    Harness h("MainMenu");
    h.frame();
    h.press("Canvas/Top/Parental");
    for (int i = 0; i < c.frames; ++i) h.frame();
    auto f = h.fields("MainMenu");
    EXPECT_NEAR(f["timeParentalTouch"].get<double>(), c.frames / 64.0, 1e-6);
    // The ring shows the held time as a share of 2.5 s: 60 frames are 0.9375 s, a fill of 0.375.
    // At 161 frames the expected value is 1.00625, so the fill is not cut off at 1.
    EXPECT_NEAR(h.object("Canvas/Top/Parental/Ring")->image->fillAmount, c.frames / 64.0 / 2.5, 1e-5);
    h.release("Canvas/Top/Parental");
    h.frame();
    h.frame();
    EXPECT_EQ(h.engine().sceneName(), c.opens ? "ParentalScreen" : "MainMenu") << c.frames << " frames";
    if (!c.opens) {
      EXPECT_EQ(h.fields("MainMenu")["timeParentalTouch"].get<double>(), 0.0);
      // Too short a hold must clear both the time and the static flag. The flag is read from the
      // dump's statics, as it belongs to the class and not to one menu object.
      EXPECT_FALSE(h.dump()["statics"]["MainMenu"]["parentalTouch"].get<bool>());
    }
  }
}

// Keys: the focus starts on the first game, the arrows go through the grid
// and up to the header, a flag says its language, Enter starts a game.
TEST(MainMenu, KeysGoThroughTheGridAndTheHeaderAndStartAGame) {
  Harness h("MainMenu");
  h.frame();
  EXPECT_EQ(h.focus(), "Canvas/Games/Game1");
  // Each step starts where the one before left the focus, so their order matters. Down from Game2
  // lands on Game8, a row of six further on, and left from Game7 goes back to Game6 at the end of
  // the row above.
  struct Step {
    const char* key;
    const char* to;
  } steps[] = {{"right", "Canvas/Games/Game2"}, {"down", "Canvas/Games/Game8"},
               {"left", "Canvas/Games/Game7"},  {"left", "Canvas/Games/Game6"},  // back along the reading order
               {"up", "Canvas/Top/Difficulty"}, {"left", "Canvas/Top/FlagPt"}};
  for (const Step& s : steps) {
    h.key(s.key);
    EXPECT_EQ(h.focus(), s.to) << "after " << s.key;
  }
  ASSERT_FALSE(pw::audio().played().empty());
  // This is checked before Enter: landing on the flag is enough to hear its language, and Enter
  // then chooses it.
  EXPECT_EQ(pw::audio().played().back().clip, "idiomas/3") << "the flag says its language";
  h.key("enter");
  EXPECT_EQ(GameHelper::IDIOMA, 3);
  h.key("down");
  h.key("enter");
  h.frame();
  EXPECT_EQ(h.engine().sceneName(), "Game2_Animals") << "the tile under the flag";
}

// The header's ends lead nowhere: nothing lies beyond them, and the grid
// below is not the way pressed.
TEST(MainMenu, ArrowsPastTheHeadersEndsStayInTheHeader) {
  Harness h("MainMenu");
  h.frame();
  ASSERT_TRUE(h.tabTo("Canvas/Top/Parental"));
  h.key("right");
  EXPECT_EQ(h.focus(), "Canvas/Top/Parental");
  ASSERT_TRUE(h.tabTo("Canvas/Top/FlagUsa"));
  h.key("left");
  EXPECT_EQ(h.focus(), "Canvas/Top/FlagUsa");
  ASSERT_TRUE(h.tabTo("Canvas/Games/Game1"));
  h.key("left");
  EXPECT_EQ(h.focus(), "Canvas/Games/Game1") << "nor from the grid into the header";
}

// The difficulty screen takes the focus and Escape closes it, giving the
// focus back; the lock opens only after its whole hold, as with a finger.
TEST(MainMenu, KeysOpenAndCloseTheDifficultyScreenAndHoldTheLock) {
  Harness h("MainMenu");
  h.frame();
  ASSERT_TRUE(h.tabTo("Canvas/Top/Difficulty"));
  h.key("enter");
  h.frame();
  ASSERT_TRUE(h.object("Canvas/DifficultyScreen")->activeSelf());
  // Which control inside the screen gets the focus first is left open; it only has to be one of
  // the screen's own.
  EXPECT_EQ(h.focus().rfind("Canvas/DifficultyScreen/", 0), 0u) << h.focus();
  ASSERT_TRUE(h.tabTo("Canvas/DifficultyScreen/Panel/Hard"));
  // One press on Hard switches the difficulty and leaves the screen open, so it is Escape that
  // closes it below.
  h.key("space");
  EXPECT_EQ(GameHelper::DIFICULTAD, 2);
  h.key("escape");
  h.frame();
  EXPECT_FALSE(h.object("Canvas/DifficultyScreen")->activeSelf());
  EXPECT_EQ(h.focus(), "Canvas/Top/Difficulty");

  ASSERT_TRUE(h.tabTo("Canvas/Top/Parental"));
  // The two holds lie on either side of the 2.5 s limit: 2.4 s must leave the menu in place, and
  // 2.6 s must open the parents' page.
  h.keyDown("enter");
  h.advance(2.4);
  h.keyUp("enter");
  h.advance(0.1);
  EXPECT_EQ(h.engine().sceneName(), "MainMenu") << "let go too soon";
  h.keyDown("enter");
  h.advance(2.6);
  h.keyUp("enter");
  h.advance(0.1);
  EXPECT_EQ(h.engine().sceneName(), "ParentalScreen");
}

// One finger holds the lock while another taps a game: the hold is lost with
// the menu, and must not go on filling once the child is back.
TEST(MainMenu, AHoldLostToAnotherFingersGameDoesNotOpenTheParentsPageLater) {
  Harness h("MainMenu");
  h.frame();
  // The finger on the lock is never released in this test. The touch flag is static and so can
  // outlive the menu object that set it, which is how a lost hold could carry over into the next
  // menu.
  h.press("Canvas/Top/Parental");
  h.advance(1.0);
  ASSERT_TRUE(h.tap("Canvas/Games/Game1"));
  h.frame();
  ASSERT_EQ(h.engine().sceneName(), "Game1_Frog");
  h.advance(1.0);
  ASSERT_TRUE(h.load("MainMenu"));
  // Three seconds are more than the whole hold time. If the old hold were still counting, the ring
  // would be full by now and the quick tap below would open the parents' page.
  h.advance(3.0);
  EXPECT_FLOAT_EQ(h.object("Canvas/Top/Parental/Ring")->image->fillAmount, 0.f);
  ASSERT_TRUE(h.tap("Canvas/Top/Parental"));  // one quick tap
  h.frame();
  EXPECT_EQ(h.engine().sceneName(), "MainMenu");
}

// Languages run from 1 to 3 and difficulties from 1 to 2; the cases try values below and above
// both ranges. The pair 3 and 2 is the valid one, at the top of each range, and must come through
// unchanged with nothing logged.
TEST(MainMenu, AStoredLanguageOrDifficultyOutOfRangeReadsAsTheDefault) {
  struct Case {
    const char* stored;
    int language, difficulty;
  } cases[] = {{"LANGUAGE=0\nDIFICULTAD=7\n", 1, 1},
               {"LANGUAGE=4\nDIFICULTAD=0\n", 1, 1},
               {"LANGUAGE=3\nDIFICULTAD=2\n", 3, 2},
               {"LANGUAGE=-1\nDIFICULTAD=-2\n", 1, 1}};
  for (auto c : cases) {
    SCOPED_TRACE(c.stored);
    auto dir = makeTempDir();
    HarnessOptions o;
    o.settingsPath = (dir / "s.ini").string();
    writeSettings(o.settingsPath, c.stored);
    Harness h("MainMenu", o);
    h.frame();
    EXPECT_EQ(GameHelper::IDIOMA, c.language);
    EXPECT_EQ(GameHelper::DIFICULTAD, c.difficulty);
    // Each bad case has both of its values out of range, hence two entries; language 3 marks the
    // one good case.
    EXPECT_EQ(h.dump()["problems"].size(), c.language == 3 ? 0u : 2u) << "each bad value is logged";
    std::filesystem::remove_all(dir);
  }
}

// The same button does two things. Touching a difficulty that is not chosen switches to it, stores
// it and leaves the screen open; touching the chosen one closes the screen and changes nothing.
TEST(MainMenu, DifficultyScreenSwitchesThenClosesOnSecondTouch) {
  Harness h("MainMenu");
  h.frame();
  ASSERT_TRUE(h.tap("Canvas/Top/Difficulty"));
  ASSERT_TRUE(h.object("Canvas/DifficultyScreen")->activeSelf());
  EXPECT_TRUE(h.object("Canvas/DifficultyScreen/Panel/Close")->activeSelf());

  h.tap("Canvas/DifficultyScreen/Panel/Hard");
  EXPECT_EQ(GameHelper::DIFICULTAD, 2);
  EXPECT_TRUE(h.object("Canvas/DifficultyScreen")->activeSelf()) << "switching leaves the screen open";
  // The chosen button stands at full size and the other shrinks to 0.9 under its "disabled"
  // overlay; the icon in the header changes with them.
  EXPECT_FLOAT_EQ(h.object("Canvas/DifficultyScreen/Panel/Hard")->localScale().x, 1.f);
  EXPECT_FLOAT_EQ(h.object("Canvas/DifficultyScreen/Panel/Easy")->localScale().x, 0.9f);
  EXPECT_TRUE(h.object("Canvas/DifficultyScreen/Panel/Easy/disabled")->activeSelf());
  EXPECT_FALSE(h.object("Canvas/DifficultyScreen/Panel/Hard/disabled")->activeSelf());
  EXPECT_TRUE(h.object("Canvas/Top/Difficulty/ImagenDificil")->activeSelf());
  EXPECT_EQ(pw::settings().getInt("DIFICULTAD"), 2);

  h.tap("Canvas/DifficultyScreen/Panel/Hard");
  EXPECT_FALSE(h.object("Canvas/DifficultyScreen")->activeSelf()) << "the chosen one closes it";
  EXPECT_EQ(GameHelper::DIFICULTAD, 2);
}

TEST(MainMenu, FlagsSpeakTheLanguageNameAndStoreIt) {
  Harness h("MainMenu");
  h.frame();
  h.tap("Canvas/Top/FlagEs");
  EXPECT_EQ(GameHelper::IDIOMA, 2);
  EXPECT_EQ(pw::settings().getInt("LANGUAGE"), 2);
  EXPECT_FLOAT_EQ(flagAlpha(h, "FlagEs"), 1.f);
  EXPECT_FLOAT_EQ(flagAlpha(h, "FlagUsa"), 80.f / 255.f);
  auto sounds = h.dump()["sounds"];
  ASSERT_FALSE(sounds.empty());
  // The clip's number is the language's own number, so Spanish, 2, plays "idiomas/2".
  EXPECT_EQ(sounds.back()["clip"], "idiomas/2");
  EXPECT_EQ(h.dump()["problems"].size(), 0u) << h.dump()["problems"].dump();
}

TEST(MainMenu, StoredLanguageAndDifficultyComeBackNextRun) {
  auto dir = makeTempDir();
  HarnessOptions o;
  o.settingsPath = (dir / "s.ini").string();
  {
    // The inner block ends the first run before the second opens the same settings file.
    Harness h("MainMenu", o);
    h.frame();
    h.tap("Canvas/Top/FlagPt");
    h.call("Menu", "selectDifficulty", "2");
  }
  Harness h("MainMenu", o);  // a new run: statics back at their defaults
  // The stored language is not in place as soon as the scene has loaded: the static still has its
  // default here and takes the stored value during the first frame.
  EXPECT_EQ(GameHelper::IDIOMA, 1);
  h.frame();
  EXPECT_EQ(GameHelper::IDIOMA, 3);
  EXPECT_EQ(GameHelper::DIFICULTAD, 2);
  EXPECT_FLOAT_EQ(flagAlpha(h, "FlagPt"), 1.f);
  // One start was counted in each of the two runs.
  EXPECT_EQ(pw::settings().getInt("RATE_COUNT"), 2);
  std::filesystem::remove_all(dir);
}

TEST(MainMenu, GameButtonsLoadTheirSceneOrStayWhenItIsMissing) {
  Harness h("MainMenu");
  h.frame();
  size_t before = h.dump()["sounds"].size();
  h.call("Menu", "loadGame", "13");  // outside the table: a sound, nothing else
  h.frame();
  EXPECT_EQ(h.engine().sceneName(), "MainMenu");
  EXPECT_EQ(h.dump()["sounds"].size(), before + 1);
  // Either outcome passes for each tile: its scene loads, or the menu stays and the log names the
  // scene that is missing. After a successful load the menu is loaded again, so that the next tile
  // is there to tap.
  for (int n = 1; n <= 12; ++n) {
    h.tap("Canvas/Games/Game" + std::to_string(n));
    h.frame();
    std::string scene = h.engine().sceneName();
    if (scene != "MainMenu") {
      EXPECT_EQ(scene, MainMenu::sceneOfGame(n));
      ASSERT_TRUE(h.load("MainMenu"));
      h.frame();
    } else {
      bool reported = false;
      // The list is copied into a variable of its own so that it lives as long as the loop that
      // walks it.
      nlohmann::json problems = h.dump()["problems"];
      for (auto& p : problems) reported |= p.get<std::string>().find(MainMenu::sceneOfGame(n)) != std::string::npos;
      EXPECT_TRUE(reported) << "game " << n << " missing without a word in the log";
    }
  }
}

TEST(MainMenu, KeepsTheScreenAwakeAndStartsTheAdvertsService) {
  Harness h;
  // The recorder goes in before the menu loads, because the load itself makes the call being
  // counted; that is why the harness starts with no scene.
  auto ads = installRecordingAdverts(false);
  ASSERT_TRUE(h.load("MainMenu"));
  h.frame();
  EXPECT_TRUE(pw::platform().screenKeptOn());
  EXPECT_EQ(std::count(ads->calls.begin(), ads->calls.end(), "Initialize"), 1) << "once per load of the menu";
  ASSERT_TRUE(h.load("MainMenu"));
  // No frame has run since the second load, so the call comes from the load itself. The count
  // covers both loads, as the recorder keeps its list.
  EXPECT_EQ(std::count(ads->calls.begin(), ads->calls.end(), "Initialize"), 2);
}

}  // namespace

namespace {

// Every tap answers at once with the touch sound, on the buttons that have
// no sound of their own in their method.
TEST(Feedback, EveryShellButtonPlaysTheTouchSoundWhenPressed) {
  struct Case {
    const char* scene;
    const char* opener;  // a method of the scene's first script that shows the button, or ""
    const char* button;
  } cases[] = {
      {"MainMenu", "openDifficultyScreen", "Canvas/DifficultyScreen/Panel/Easy"},
      {"MainMenu", "openDifficultyScreen", "Canvas/DifficultyScreen/Panel/Hard"},
      {"MainMenu", "openDifficultyScreen", "Canvas/DifficultyScreen/Panel/Close"},
      {"MainMenu", "openRateDialog", "Canvas/RateDialog/Panel/Yes"},
      {"MainMenu", "openRateDialog", "Canvas/RateDialog/Panel/No"},
      {"MainMenu", "", "Canvas/Top/Parental"},
      {"ParentalScreen", "", "Canvas/Page/Links/List/Rate"},
      {"ParentalScreen", "", "Canvas/Page/Links/List/MoreGames"},
      {"ParentalScreen", "", "Canvas/Page/Links/List/Share"},
      {"ParentalScreen", "", "Canvas/Page/Links/List/Adverts"},
      {"ParentalScreen", "", "Canvas/Page/Links/List/Quit"},
      {"ParentalScreen", "openGDPRdialog", "Canvas/Consent/Panel/Accept"},
      {"ParentalScreen", "openGDPRdialog", "Canvas/Consent/Panel/Refuse"},
      {"ParentalScreen", "", "Canvas/Home"},
      {"Game1_Frog", "", "Canvas/Home"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + c.button);
    Harness h;
    installRecordingAdverts(false);  // a build whose adverts can show has the consent button
    ASSERT_TRUE(h.load(c.scene));
    h.frame();
    if (*c.opener) {
      std::string holder;
      pw::SceneObject& root = h.engine().root();
      // Looks among the root's direct children for the object with a script that has the opener
      // method, so the table need not name it. If none has it, holder stays empty and the test
      // stops at the assertion below.
      for (size_t i = 0; i < root.childCount(); ++i)
        for (auto& s : root.child(i)->scripts())
          if (s->type().methods.count(c.opener)) holder = root.child(i)->path();
      ASSERT_FALSE(holder.empty());
      // openDifficultyScreen is the one opener here that is passed an argument; the others get an
      // empty string.
      ASSERT_TRUE(h.call(holder, c.opener, c.opener == std::string("openDifficultyScreen") ? "true" : ""));
    }
    // Counted after the opener has run, so that a sound made by opening the dialog is not taken
    // for the button's own.
    size_t before = h.dump()["sounds"].size();
    // The button is pressed and not released: the sound has to come on the way down, not when the
    // tap is complete.
    ASSERT_TRUE(h.press(c.button));
    h.frame();
    auto sounds = h.dump()["sounds"];
    ASSERT_GT(sounds.size(), before);
    // The index "before" is that of the first new sound, so the touch sound must lead; others may
    // follow it.
    EXPECT_EQ(sounds[before]["clip"], "sounds/touch");
  }
}

}  // namespace
