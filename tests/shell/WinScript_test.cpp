// The result layer and exit buttons, end to end through a small example game.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/audio/audio.h"
#include "engine/core/tree.h"
#include "pollywick/clock.h"
#include "pollywick/object.h"
#include "pollywick/particles.h"
#include "pollywick/platform.h"
#include "pollywick/ui.h"
#include "shell/Exit.h"
#include "shell/GameHelper.h"
#include "tests/harness.h"
#include "tests/shell/fakes.h"

// A tiny game for these tests: it ends itself after a while.
class ExampleGame : public pw::Script {
 public:
  // The scene refers to these four fields by the names registered below, so a rename has to be
  // made in both places.
  pw::ObjectRef winLayer;
  pw::ObjectRef loseLayer;
  bool endsInWin = true;
  float endAfter = 1;
  // The coroutine is started by name, so both strings must match the routines registered below.
  // endAfter is passed on as the routine's t.
  void start() override { startCoroutine(endsInWin ? "openWinLayer" : "openLoseLayer", endAfter); }
  pw::Routine openWinLayer(float t) {
    co_await pw::seconds(t);
    winLayer->setActive(true);
  }
  pw::Routine openLoseLayer(float t) {
    co_await pw::seconds(t);
    loseLayer->setActive(true);
  }
};
// The bool exists only so that the registration runs during static initialisation, before main and
// so before a harness can load a scene that names ExampleGame.
static const bool registered = pw::ScriptClass<ExampleGame>("ExampleGame")
                                   .field("winLayer", &ExampleGame::winLayer)
                                   .field("loseLayer", &ExampleGame::loseLayer)
                                   .field("endsInWin", &ExampleGame::endsInWin)
                                   .field("endAfter", &ExampleGame::endAfter)
                                   .routine("openWinLayer", &ExampleGame::openWinLayer)
                                   .routine("openLoseLayer", &ExampleGame::openLoseLayer);

namespace {

const std::string kWin = "Canvas/WinLayer";
const std::string kLose = "Canvas/LoseLayer";

bool visible(Harness& h, const std::string& path) { return h.object(path)->activeInHierarchy(); }
// The menu's own start-up initialises the service; that is not what is tested here.
std::vector<std::string> advertCalls(const AdvertLog& log) {
  // Order and repeats are kept, because callers compare the result with an exact list.
  std::vector<std::string> out;
  for (auto& c : log.calls)
    if (c != "Initialize") out.push_back(c);
  return out;
}

// A log line counts only if it equals the text in full; a line that merely contains it does not.
int count(const nlohmann::json& lines, const std::string& text) {
  int n = 0;
  for (auto& l : lines) n += l == text;
  return n;
}

// Every later moment is measured from the frame in which the layer appeared. The three-second
// limit makes a layer that never opens fail the assertion below instead of looping for ever.
TEST(ResultLayer, WinTimelineSoundAndTextThenParticlesThenButtons) {
  Harness h("ExampleWin");
  while (!visible(h, kWin) && h.time() < 3) h.frame();
  ASSERT_TRUE(visible(h, kWin));
  const double opened = h.time();
  auto sounds = h.dump()["sounds"];
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]["clip"], "sounds/win");
  EXPECT_TRUE(visible(h, kWin + "/Text"));
  EXPECT_EQ(h.object(kWin + "/Text")->text->text, "GOOD JOB!");
  EXPECT_FALSE(visible(h, kWin + "/Menu"));
  // Exactly one advert request has been logged by the time the layer is open; a second one would
  // fail here too.
  EXPECT_EQ(count(h.dump()["log"], "*** RequestInterstitial"), 1);

  // Steps to the first frame at or after the given offset. The 1e-9 absorbs rounding in the sums,
  // so a frame that lands on the target is not followed by an extra one.
  auto runUntil = [&](double sinceOpened) {
    while (h.time() + 1e-9 < opened + sinceOpened) h.frame();
  };
  // Checks the frames on both sides of the start. With frames of 1/64 s, this stops at frame 115
  // (1.797 s), still before 1.8, and the next call stops at frame 116 (1.8125 s), the first one
  // past it.
  runUntil(1.8 - 1.0 / 64);
  EXPECT_FALSE(h.object(kWin)->particles->playing());
  runUntil(1.8);
  EXPECT_TRUE(h.object(kWin)->particles->playing());
  h.advance(0.5);
  EXPECT_FALSE(h.object(kWin)->particles->particles().empty()) << "confetti in the air";

  // The same pair of checks for the change from text to buttons: 5.0 s is frame 320, so this stops
  // at frame 319, where the text must still be up and the menu still hidden.
  runUntil(5.0 - 1.0 / 64);
  EXPECT_TRUE(visible(h, kWin + "/Text"));
  EXPECT_FALSE(visible(h, kWin + "/Menu"));
  runUntil(5.0);
  EXPECT_FALSE(visible(h, kWin + "/Text"));
  EXPECT_TRUE(visible(h, kWin + "/Menu"));
  EXPECT_FALSE(h.object(kWin)->particles->playing());
}

// Code 7 stands for any unknown language and must read as Portuguese, like 3.
TEST(ResultLayer, TextsFollowTheChosenLanguage) {
  struct Case {
    int idioma;
    const char *result, *cont, *exit;
  } cases[] = {{1, "GOOD JOB!", "Continue", "Exit"},
               {2, "¡BIEN HECHO!", "Continuar", "Salir"},
               {3, "BEM FEITO!", "Continuar", "Sair"},
               {7, "BEM FEITO!", "Continuar", "Sair"}};
  for (auto c : cases) {
    Harness h("ExampleWin");
    // Set once the harness is built but before the layer opens at about one second, so texts fixed
    // while the scene loads would fail.
    GameHelper::IDIOMA = c.idioma;
    h.advance(1.1);
    EXPECT_EQ(h.object(kWin + "/Text")->text->text, c.result);
    // The menu is still hidden at 1.1 s, but its labels must already hold the right words, so that
    // no wrong text shows when it appears.
    EXPECT_EQ(h.object(kWin + "/Menu/Continue/Label")->text->text, c.cont);
    EXPECT_EQ(h.object(kWin + "/Menu/Exit/Label")->text->text, c.exit);
  }
}

// The praise is spoken as the win tune ends, a gentle word as the lose tune
// does, in the chosen language (an unknown code reads Portuguese, as the text).
TEST(ResultLayer, SpeaksThePraiseOrAGentleWordAsItsTuneEnds) {
  struct Case {
    const char* scene;
    int idioma;
    const char* clip;
    // Seconds from the start of the tune to the start of the spoken phrase.
    double after;
  } cases[] = {{"ExampleWin", 1, "frases/1/win", 1.4},
               {"ExampleWin", 2, "frases/2/win", 1.4},
               {"ExampleWin", 7, "frases/3/win", 1.4},
               {"ExampleLose", 1, "frases/1/lose", 0.8},
               {"ExampleLose", 3, "frases/3/lose", 0.8}};
  for (auto c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + c.clip);
    Harness h(c.scene);
    GameHelper::IDIOMA = c.idioma;
    // Long enough for both sounds: the layer opens at about 1 s and the later phrase follows 1.4 s
    // after that. Exactly two sounds are allowed, so a phrase spoken twice fails as well.
    h.advance(4);
    auto sounds = h.dump()["sounds"];
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]["clip"], std::string(c.scene) == "ExampleWin" ? "sounds/win" : "sounds/lose");
    EXPECT_EQ(sounds[1]["clip"], c.clip);
    // Sounds start on frames, so the gap is rounded up: 1.4 s becomes 90 frames of 1/64 s (1.406
    // s) and 0.8 s becomes 52 (0.8125 s). Two frames of tolerance cover both.
    EXPECT_NEAR(sounds[1]["time"].get<double>() - sounds[0]["time"].get<double>(), c.after, 1.0 / 32);
    EXPECT_GT(pw::audio().load(c.clip)->length(), 0.4f) << "the clip exists";
  }
}

TEST(ResultLayer, LoseLayerShowsNoTextAndNoParticles) {
  Harness h("ExampleLose");
  h.advance(1.1);
  ASSERT_TRUE(visible(h, kLose));
  EXPECT_FALSE(visible(h, kLose + "/Text"));
  EXPECT_EQ(h.dump()["sounds"][0]["clip"], "sounds/lose");
  // Looks at each frame for six seconds, since a burst of particles or a flash of text could be
  // over before a single check at the end.
  for (int i = 0; i < 6 * 64; ++i) {
    h.frame();
    ASSERT_FALSE(h.object(kLose)->particles->playing());
    ASSERT_TRUE(h.object(kLose)->particles->particles().empty());
    ASSERT_FALSE(visible(h, kLose + "/Text"));
  }
  EXPECT_TRUE(visible(h, kLose + "/Menu"));
}

TEST(ResultLayer, ContinueReloadsTheGameAndExitGoesHome) {
  struct Case {
    const char* button;
    const char* scene;
  } cases[] = {{"Continue", "ExampleWin"}, {"Exit", "MainMenu"}};
  for (auto c : cases) {
    Harness h("ExampleWin");
    // The layer opens at about 1 s and its buttons come 5 s later, so 6.2 s leaves a small margin
    // before the tap.
    h.advance(6.2);
    ASSERT_TRUE(h.tap(kWin + "/Menu/" + c.button));
    h.frame();
    EXPECT_EQ(h.engine().sceneName(), c.scene);
    // Continue loads the scene that is already running, so the name alone proves nothing; the
    // hidden win layer shows that it was really reloaded.
    if (std::string(c.scene) == "ExampleWin") {
      EXPECT_FALSE(visible(h, kWin)) << "the game starts afresh";
    }
  }
}

TEST(ResultLayer, LeavingShowsTheAdvertOnlyIfItLoadedAndRequestsTheNext) {
  for (bool loads : {false, true}) {
    Harness h("ExampleWin");
    // Installed before the layer opens, so that the advert it requests comes from the recording
    // service and follows the loads flag.
    auto ads = installRecordingAdverts(loads);
    h.advance(6.2);
    // Drops what was recorded while the layer opened; the list compared below then holds only what
    // the tap caused.
    ads->calls.clear();
    ASSERT_TRUE(h.tap(kWin + "/Menu/Exit"));
    // The order matters: ask whether the current advert is loaded, show it if so, then create and
    // load the next. Show therefore goes in at index 1, right after IsLoaded.
    std::vector<std::string> expected = {"IsLoaded", "Create " + GameHelper::ADVERT_UNIT_ID, "LoadAd"};
    if (loads) expected.insert(expected.begin() + 1, "Show");
    EXPECT_EQ(advertCalls(*ads), expected) << "loads=" << loads;
    h.frame();
    EXPECT_EQ(h.engine().sceneName(), "MainMenu");

    // Within a scene, a game running slowed down gets its speed back only
    // when an advert was shown; the next scene starts at normal speed anyway.
    pw::gameTime().timeScale = 0.5f;
    // Whether an advert is ready here follows from the same flag, because the fake copies loads
    // into each advert when it is asked to load.
    GameHelper::ShowIntestitial();
    EXPECT_EQ(pw::gameTime().timeScale, loads ? 1.f : 0.5f) << "only a shown advert resets the speed";
  }
}

TEST(ResultLayer, ExitRightAfterOpeningShowsNoAdvertAndLeavesAtOnce) {
  Harness h("ExampleWin");
  auto ads = installRecordingAdverts(false);
  h.advance(1.1);
  // Calls the script method directly, because the exit button is not up until five seconds after
  // the layer opens.
  h.call(kWin, "returnToMainMenu");
  h.frame();
  EXPECT_EQ(h.engine().sceneName(), "MainMenu");
  EXPECT_EQ(std::count(ads->calls.begin(), ads->calls.end(), "Show"), 0);
}

// Exit buttons, every flag combination.
struct ExitCase {
  bool toMainMenu, toExitApp;
  // Empty means that no scene is named.
  const char* sceneName;
  bool showIntestitial;
  // The scene running one frame after the touch. For a quit it is still ExampleWin, since only the
  // request is recorded.
  const char* expectScene;
  bool quits;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExitCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os) {
  *os << "toMainMenu=" << c.toMainMenu << " toExitApp=" << c.toExitApp << " sceneName=" << c.sceneName
      << " showIntestitial=" << c.showIntestitial;
}

class ExitButton : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitButton, GoesWhereItsFlagsSay) {
  const ExitCase c = GetParam();
  Harness h("ExampleWin");
  auto ads = installRecordingAdverts(true);
  auto* host = h.object("Canvas/Board");
  const pw::ScriptType* t = pw::ScriptRegistry::instance().find("Exit");
  // The cast is unchecked and relies on the type registered as "Exit" creating an Exit object.
  auto* exit = static_cast<Exit*>(pw::SceneTree::addScript(*host, *t));
  // The flags are set before the next frame, because the script's start already reads
  // showIntestitial to decide on a request.
  exit->toMainMenu = c.toMainMenu;
  exit->toExitApp = c.toExitApp;
  exit->sceneName = c.sceneName;
  exit->showIntestitial = c.showIntestitial;
  host->setActive(false);
  host->setActive(true);
  h.frame();  // its start requests an advert when it shows them
  bool requested = std::count(ads->calls.begin(), ads->calls.end(), "LoadAd") > 0;
  EXPECT_EQ(requested, c.showIntestitial);
  // Forgets the request made by start, so that only the calls caused by the touch are judged
  // below.
  ads->calls.clear();
  h.call("Canvas/Board", "onTouchExit");
  h.frame();
  EXPECT_EQ(pw::platform().quitRequested(), c.quits);
  EXPECT_EQ(h.engine().sceneName(), c.expectScene);
  auto calls = advertCalls(*ads);
  if (!c.showIntestitial) {
    EXPECT_TRUE(calls.empty()) << "never touches the adverts service";
  } else {
    // Only the first call is fixed here; the full sequence is checked in the ResultLayer advert
    // test.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "IsLoaded");
  }
}

// With both flags set the main menu wins and no quit is requested. A named scene is used when
// neither flag is set.
INSTANTIATE_TEST_SUITE_P(Flags, ExitButton,
                         ::testing::Values(ExitCase{true, false, "", false, "MainMenu", false},
                                           ExitCase{true, true, "", false, "MainMenu", false},
                                           ExitCase{false, true, "", false, "ExampleWin", true},
                                           ExitCase{false, false, "ParentalScreen", false, "ParentalScreen", false},
                                           ExitCase{false, false, "ParentalScreen", true, "ParentalScreen", false},
                                           ExitCase{true, false, "", true, "MainMenu", false}),
                         [](const ::testing::TestParamInfo<ExitCase>& i) {
                           // googletest needs names that are unique and made of letters, digits or
                           // underscores. For example, both flags without an advert give
                           // MenuQuitNoAdvert, and a scene with an advert gives
                           // ParentalScreenWithAdvert.
                           const ExitCase& c = i.param;
                           std::string n = c.toMainMenu ? "Menu" : "";
                           if (c.toExitApp) n += "Quit";
                           if (*c.sceneName) n += c.sceneName;
                           if (n.empty()) n = "Nothing";
                           return n + (c.showIntestitial ? "WithAdvert" : "NoAdvert");
                         });

}  // namespace

namespace {

// Fraction of pixels that differ between two screenshots of the same size.
double difference(const std::string& a, const std::string& b) {
  SDL_Surface* sa = IMG_Load(a.c_str());
  SDL_Surface* sb = IMG_Load(b.c_str());
  // Stays -1 when a picture cannot be loaded or the two differ in size or pixel format, which
  // fails every "greater than" check below.
  double diff = -1;
  if (sa && sb && sa->w == sb->w && sa->h == sb->h && sa->format->format == sb->format->format) {
    long n = 0, changed = 0;
    for (int y = 0; y < sa->h; ++y) {
      // Rows are found through pitch, because a surface may pad each row beyond its pixels.
      auto* ra = static_cast<uint8_t*>(sa->pixels) + y * sa->pitch;
      auto* rb = static_cast<uint8_t*>(sb->pixels) + y * sb->pitch;
      // x counts bytes and moves on one pixel at a time, while n counts pixels. Only the first two
      // bytes of a pixel are compared, and their differences must add up to more than 24: 12 and
      // 12 is no change, 13 and 12 is one.
      for (int x = 0; x < sa->w * sa->format->BytesPerPixel; x += sa->format->BytesPerPixel, ++n)
        changed += std::abs(ra[x] - rb[x]) + std::abs(ra[x + 1] - rb[x + 1]) > 24;
    }
    diff = static_cast<double>(changed) / static_cast<double>(n);
  }
  // SDL_FreeSurface accepts null, so a failed load needs no check of its own.
  SDL_FreeSurface(sa);
  SDL_FreeSurface(sb);
  return diff;
}

// Renders the win layer the way a child sees it. With POLLYWICK_SHOTS set,
// the pictures are kept there to look at.
TEST(ResultLayer, RendersPraiseThenConfettiThenButtonsInEveryLanguage) {
  const char* keep = std::getenv("POLLYWICK_SHOTS");
  const std::filesystem::path dir = keep ? std::filesystem::path(keep) : makeTempDir();
  std::map<std::string, std::string> shots;
  for (int lang : {1, 2, 3}) {
    Harness h("ExampleWin");
    GameHelper::IDIOMA = lang;
    while (!visible(h, kWin)) h.frame();
    const double opened = h.time();
    // One moment for each stage of the timeline: text alone before the confetti starts at 1.8 s,
    // confetti in the air, and buttons after 5 s.
    for (double at : {0.5, 2.5, 5.5}) {
      while (h.time() + 1e-9 < opened + at) h.frame();
      // The time is written in tenths of a second to keep a dot out of the name: language 1 at 2.5
      // s gives win_1_25.png.
      std::string file = (dir / ("win_" + std::to_string(lang) + "_" + std::to_string(int(at * 10)) + ".png")).string();
      ASSERT_TRUE(h.engine().screenshot(file));
      shots[std::to_string(lang) + "@" + std::to_string(at)] = file;
    }
  }
  // The praise differs by language; confetti and then the buttons change the picture.
  EXPECT_GT(difference(shots["1@0.500000"], shots["2@0.500000"]), 0.005);
  EXPECT_GT(difference(shots["1@0.500000"], shots["1@2.500000"]), 0.005);
  EXPECT_GT(difference(shots["1@2.500000"], shots["1@5.500000"]), 0.01);
  if (!keep) std::filesystem::remove_all(dir);
}

}  // namespace
