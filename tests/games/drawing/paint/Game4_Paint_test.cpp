// The painting game through the headless engine: strokes from scripted
// fingers on the screen, two fingers at once, undo and the held clear, the
// save into the album with its failures, and the draft that brings the
// painting back after the scene or the app has gone.
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/platform/engine_side.h"
#include "games/drawing/paint/Game4_Paint.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/paint_canvas.h"
#include "pollywick/paths.h"
#include "pollywick/platform.h"
#include "pollywick/ui.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {

// Points the pictures and data folders at a test's own folders.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied into a string because setenv may invalidate the pointer from getenv.
    // An empty optional means that the variable was not set, which the destructor must tell apart
    // from set but empty.
    if (const char* v = std::getenv(name)) old_ = v;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct Rgb {
  int r, g, b;
};

struct Paint : ::testing::Test {
  // The order of these members matters: the folder comes first, the two variables point into it,
  // and the app starts last so that it sees both. Destruction runs the other way, so the variables
  // outlast the app.
  fs::path dir = makeTempDir();
  ScopedEnv pictures{"XDG_PICTURES_DIR", (dir / "Pictures").string()};
  ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
  std::unique_ptr<Harness> h = std::make_unique<Harness>("Game4_Paint");
  // Belongs to the loaded scene: after a scene change or a new harness it is stale until start()
  // runs again.
  Game4_Paint* game = nullptr;

  void SetUp() override { start(); }
  void TearDown() override {
    pw::injectPictureWriteFault(0);
    h.reset();
    std::error_code ec;
    // A test may have made the album read-only, which would keep its files from being removed. The
    // error codes are dropped because the folder need not exist.
    fs::permissions(album(), fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  void start() {
    h->frame();
    game = h->object("Game")->script<Game4_Paint>();
    ASSERT_NE(game, nullptr);
  }
  pw::PaintCanvas& canvas() { return *h->object("Canvas/Page")->paint; }
  fs::path album() const { return dir / "Pictures" / "TinyTrail"; }
  fs::path draft() const { return dir / "data" / "pollywick" / "painting-draft.json"; }

  // The screen point over page pixel (x, y), origin top-left of the page.
  pw::Vec2 screenAt(float x, float y) {
    pw::Vec2 c[4];
    h->object("Canvas/Page")->worldCorners(c);
    float u = x / 1920.f, v = 1 - y / 1080.f;
    return c[0] + (c[1] - c[0]) * u + (c[3] - c[0]) * v;
  }
  // One finger down at the first point, moved through the others a frame each, up.
  void stroke(int finger, std::vector<pw::Vec2> pagePoints) {
    pw::inputDevice().pointerDown(finger, screenAt(pagePoints[0].x, pagePoints[0].y));
    h->frame();
    for (size_t i = 1; i < pagePoints.size(); ++i) {
      pw::inputDevice().pointerMove(finger, screenAt(pagePoints[i].x, pagePoints[i].y));
      h->frame();
    }
    pw::inputDevice().pointerUp(finger, screenAt(pagePoints.back().x, pagePoints.back().y));
    h->frame();
  }
  Rgb pixel(SDL_Surface* s, int x, int y) {
    Uint8 r, g, b;
    Uint32 px = 0;
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    std::memcpy(&px, row, s->format->BytesPerPixel);
    SDL_GetRGB(px, s->format, &r, &g, &b);
    return {r, g, b};
  }
  // The screen's colour over page pixel (x, y).
  Rgb onScreen(float x, float y) {
    std::string shot = (dir / "shot.png").string();
    h->engine().screenshot(shot);
    SDL_Surface* s = IMG_Load(shot.c_str());
    EXPECT_NE(s, nullptr);
    if (!s) return {0, 0, 0};
    pw::Vec2 p = screenAt(x, y);
    Rgb c = pixel(s, static_cast<int>(p.x), s->h - 1 - static_cast<int>(p.y));
    SDL_FreeSurface(s);
    return c;
  }
  static bool isRed(Rgb c) { return c.r > 200 && c.g < 90 && c.b < 90; }
  static bool isWhite(Rgb c) { return c.r > 245 && c.g > 245 && c.b > 245; }
  // Frames until the save has ended, giving its thread real time.
  void waitForSave() {
    for (int i = 0; i < 3000 && game->IS_SAVING_PHOTO; ++i) {
      h->frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(game->IS_SAVING_PHOTO);
  }
  std::vector<fs::path> albumFiles() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(album(), ec)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The real program, headless for a day of game time, painting one stroke
  // within its first second.
  pid_t startPaintingOneStroke() {
    std::string input = (dir / "in.txt").string();
    std::ofstream(input) << "0.2 touch-begin 0 400 600\n0.3 touch-move 0 1400 600\n0.4 touch-end 0 1400 600\n";
    std::vector<std::string> args{POLLYWICK_BINARY, "--headless", "--scene", "Game4_Paint", "--seconds",
                                  "86400",          "--input",    input,     "--settings",  (dir / "s.ini").string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }
  static bool played(const std::string& clip) {
    for (auto& p : pw::audio().played())
      if (p.clip == clip) return true;
    return false;
  }
  pw::Painting keptDraft() {
    pw::Painting p;
    std::string error;
    EXPECT_TRUE(pw::loadDraft(draft().string(), p, error)) << error;
    return p;
  }
  bool logged(const std::string& part) {
    for (auto& l : pw::log().problems())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(Paint, AStrokeShowsOnThePageAndAFastOneHasNoGaps) {
  EXPECT_TRUE(isWhite(onScreen(960, 540)));
  // Two points a long way apart in one frame: the line between them is painted.
  stroke(0, {{200, 540}, {1700, 540}});
  for (float x : {300.f, 700.f, 960.f, 1300.f, 1600.f}) EXPECT_TRUE(isRed(onScreen(x, 540))) << x;
  EXPECT_TRUE(isWhite(onScreen(960, 300)));
  EXPECT_EQ(canvas().recordCount(), 1u);
  // A touch off the page paints nothing.
  pw::inputDevice().pointerDown(0, {30, 540});
  h->frame();
  pw::inputDevice().pointerUp(0, {30, 540});
  h->frame();
  EXPECT_EQ(canvas().recordCount(), 1u);
}

// Keys alone: the arrows move a brush over the page and a held press paints
// where it goes; Tab reaches the palette and the stamps, Escape closes the
// stamp picker.
TEST_F(Paint, KeysMoveABrushThatPaintsWhileThePressIsHeld) {
  EXPECT_EQ(h->focus(), "Canvas/Page");
  h->keyDown("right");
  h->advance(0.3);  // moved, not painting
  h->keyUp("right");
  EXPECT_EQ(canvas().recordCount(), 0u);
  h->keyDown("enter");
  h->keyDown("down");
  h->advance(0.5);
  h->keyUp("down");
  h->keyUp("enter");
  h->frame();
  ASSERT_EQ(canvas().recordCount(), 1u);
  const pw::Stroke& s = canvas().painting.strokes[0];
  ASSERT_GE(s.points.size(), 2u);
  EXPECT_GT(s.points.back().y - s.points.front().y, 300) << "down the page, in page pixels";
  EXPECT_NEAR(s.points.back().x, s.points.front().x, 1);

  ASSERT_TRUE(h->tabTo("Canvas/Palette/Blue"));
  h->key("enter");
  const pw::Color red = s.color;
  EXPECT_FALSE(canvas().brushColor == red);
  ASSERT_TRUE(h->tabTo("Canvas/Stamps"));
  h->key("enter");
  h->frame();
  EXPECT_TRUE(h->object("Canvas/StampPicker")->activeSelf());
  EXPECT_EQ(h->focus().rfind("Canvas/StampPicker/", 0), 0u) << h->focus();
  h->key("escape");
  h->frame();
  EXPECT_FALSE(h->object("Canvas/StampPicker")->activeSelf());
}

TEST_F(Paint, TwoFingersPaintTwoStrokesAtOnce) {
  pw::inputDevice().pointerDown(0, screenAt(300, 200));
  pw::inputDevice().pointerDown(1, screenAt(300, 900));
  h->frame();
  pw::inputDevice().pointerMove(0, screenAt(1600, 200));
  pw::inputDevice().pointerMove(1, screenAt(1600, 900));
  h->frame();
  pw::inputDevice().pointerUp(0, screenAt(1600, 200));
  pw::inputDevice().pointerUp(1, screenAt(1600, 900));
  h->frame();
  ASSERT_EQ(canvas().recordCount(), 2u);
  EXPECT_TRUE(isRed(onScreen(960, 200)));
  EXPECT_TRUE(isRed(onScreen(960, 900)));
  EXPECT_TRUE(isWhite(onScreen(960, 540)));  // never joined into one stroke
}

TEST_F(Paint, TheChosenColourBrushAndEraserPaint) {
  h->tap("Canvas/Palette/Blue");
  h->frame();
  h->tap("Canvas/Brushes/Big");
  h->frame();
  stroke(0, {{300, 540}, {1600, 540}});
  Rgb c = onScreen(960, 540);
  EXPECT_TRUE(c.b > 180 && c.r < 100) << c.r << "," << c.g << "," << c.b;
  EXPECT_EQ(canvas().painting.strokes.back().width, 72.f);
  h->tap("Canvas/Palette/Eraser");
  h->frame();
  // The eraser covers only 900 to 1020, so x = 960 turns white while x = 600 keeps the blue.
  stroke(0, {{900, 540}, {1020, 540}});
  EXPECT_TRUE(isWhite(onScreen(960, 540)));
  EXPECT_FALSE(isWhite(onScreen(600, 540)));
}

TEST_F(Paint, UndoTakesBackTwentyStrokesOneByOne) {
  // Stroke i stands at x = 100 + 60i, far enough apart to be seen singly. After 20 undos strokes 0
  // to 4 remain: 340 is red, 400 and 1540 are white.
  for (int i = 0; i < 25; ++i) stroke(0, {{100.f + i * 60, 300}, {100.f + i * 60, 800}});
  ASSERT_EQ(canvas().recordCount(), 25u);
  EXPECT_TRUE(isRed(onScreen(100 + 24 * 60, 540)));
  for (int i = 0; i < 20; ++i) {
    h->tap("Canvas/Undo");
    h->frame();
  }
  EXPECT_EQ(canvas().recordCount(), 5u);
  EXPECT_TRUE(isWhite(onScreen(100 + 24 * 60, 540)));
  EXPECT_TRUE(isWhite(onScreen(100 + 5 * 60, 540)));
  EXPECT_TRUE(isRed(onScreen(100 + 4 * 60, 540)));
}

TEST_F(Paint, ClearNeedsAHoldAndCanBeUndone) {
  stroke(0, {{300, 540}, {1600, 540}});
  // Taps, even quick double taps, and a short hold leave the painting.
  for (int i = 0; i < 2; ++i) {
    h->tap("Canvas/Clear");
    h->frame();
  }
  h->press("Canvas/Clear");
  // Shorter than kHoldToClear. The second that follows the release shows that the hold does not go
  // on counting without the finger.
  h->advance(0.6);
  h->release("Canvas/Clear");
  h->advance(1.0);
  EXPECT_TRUE(isRed(onScreen(960, 540)));
  EXPECT_FALSE(canvas().blank());
  h->press("Canvas/Clear");
  h->advance(Game4_Paint::kHoldToClear + 0.1);
  h->release("Canvas/Clear");
  h->frame();
  EXPECT_TRUE(canvas().blank());
  EXPECT_TRUE(isWhite(onScreen(960, 540)));
  // The clear can be undone like a stroke, so one undo takes it back and the stroke under it shows
  // again.
  h->tap("Canvas/Undo");
  h->frame();
  EXPECT_TRUE(isRed(onScreen(960, 540)));
}

TEST_F(Paint, SavingWritesThePaintingAtFullSizeAndTwoSavesInOneSecondBothStay) {
  pw::EnginePlatform::setClock([] { return 1766491749LL; });  // one fixed second
  stroke(0, {{200, 540}, {1700, 540}});
  std::string name = Game4_Paint::getPhotoName();
  EXPECT_EQ(name, "picture_" + pw::platform().localTime("%Y-%m-%d_%H-%M-%S") + ".png");
  EXPECT_EQ(name.size(), std::string("picture_2024-03-07_16-05-09.png").size());
  h->tap("Canvas/Save");
  EXPECT_TRUE(game->IS_SAVING_PHOTO);
  EXPECT_FALSE(played("sounds/shutter"));  // not before the picture is written
  // Headless, the save's thread ends with the frame of the touch: the next
  // frame sees it done, every run.
  h->frame();
  EXPECT_FALSE(game->IS_SAVING_PHOTO);
  EXPECT_TRUE(played("sounds/shutter"));
  EXPECT_TRUE(h->object("Canvas/Flash")->activeSelf());
  h->tap("Canvas/Save");
  h->frame();
  EXPECT_FALSE(game->IS_SAVING_PHOTO);
  auto files = albumFiles();
  ASSERT_EQ(files.size(), 2u);
  std::string base = name.substr(0, name.size() - 4);
  EXPECT_EQ(files[0].filename(), base + "-2.png");
  EXPECT_EQ(files[1].filename(), name);
  SDL_Surface* s = IMG_Load(files[1].c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 1920);
  EXPECT_EQ(s->h, 1080);
  EXPECT_TRUE(isRed(pixel(s, 960, 540)));
  EXPECT_TRUE(isWhite(pixel(s, 960, 200)));
  SDL_FreeSurface(s);
  EXPECT_FALSE(pw::platform().toastText().empty());
}

TEST_F(Paint, TwoTouchesOnSaveInOneFrameMakeOnePicture) {
  stroke(0, {{200, 540}, {1700, 540}});
  // Called directly with no frame between, so the second call meets a save already running and
  // must be ignored.
  h->call("Game", "onClickSave");
  h->call("Game", "onClickSave");
  waitForSave();
  EXPECT_EQ(albumFiles().size(), 1u);
}

TEST_F(Paint, AFailedSaveSaysSoLeavesNoFileAndCanBeTriedAgain) {
  struct Case {
    const char* what;
    std::function<void(Paint&)> breakIt;
  };
  const std::vector<Case> cases = {
      {"read-only album",
       [](Paint& t) {
         fs::create_directories(t.album());
         fs::permissions(t.album(), fs::perms::owner_read | fs::perms::owner_exec);
       }},
      {"full disk", [](Paint&) { pw::injectPictureWriteFault(ENOSPC); }},
      {"read-only file system", [](Paint&) { pw::injectPictureWriteFault(EROFS); }},
      {"album cannot be made",
       [](Paint& t) {
         fs::create_directories(t.dir / "Pictures");
         std::ofstream(t.album()) << "a file where the folder should be";
       }},
  };
  stroke(0, {{200, 540}, {1700, 540}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (geteuid() == 0 && std::string(c.what) == "read-only album") continue;  // root writes anyway
    c.breakIt(*this);
    pw::EngineLog::clear();
    pw::audio().played().clear();
    h->tap("Canvas/Save");
    h->frame();
    waitForSave();
    EXPECT_TRUE(logged("cannot save the picture"));
    EXPECT_NE(pw::platform().toastText().find("could not be saved"), std::string::npos);
    // For the child: no shutter, no flash, a soft sound and a shaking button.
    EXPECT_FALSE(played("sounds/shutter"));
    EXPECT_TRUE(played("sounds/fail"));
    EXPECT_FALSE(h->object("Canvas/Flash")->activeSelf());
    h->advance(0.1);
    EXPECT_NE(h->object("Canvas/Save")->localRotation(), 0.f);
    h->advance(0.6);
    EXPECT_EQ(h->object("Canvas/Save")->localRotation(), 0.f);
    if (fs::is_directory(album())) {
      EXPECT_TRUE(albumFiles().empty());
    }
    // Mended, the next touch saves.
    pw::injectPictureWriteFault(0);
    std::error_code ec;
    fs::permissions(album(), fs::perms::owner_all, ec);
    if (!fs::is_directory(album())) fs::remove(album());
    h->tap("Canvas/Save");
    h->frame();
    waitForSave();
    EXPECT_EQ(albumFiles().size(), 1u);
    fs::remove_all(album());
    h->advance(0.5);  // its flash over
  }
}

TEST_F(Paint, ThePaintingComesBackAfterLeavingTheSceneAndAfterTheAppEnds) {
  stroke(0, {{200, 540}, {1700, 540}});
  stroke(1, {{960, 100}, {960, 1000}});
  h->tap("Canvas/Home");
  h->advance(0.2);
  ASSERT_EQ(h->engine().sceneName(), "MainMenu");
  ASSERT_TRUE(fs::exists(draft()));
  h->load("Game4_Paint");
  start();
  EXPECT_EQ(canvas().recordCount(), 2u);
  EXPECT_TRUE(isRed(onScreen(400, 540)));
  EXPECT_TRUE(isRed(onScreen(960, 200)));
  // The app ends with the scene still open.
  h->tap("Canvas/Undo");
  h->frame();
  // The old app has to end first. Assigning a new harness alone would build it while the old one
  // still lives, and it would then read the draft before the old app had ended.
  h.reset();
  h = std::make_unique<Harness>("Game4_Paint");
  start();
  EXPECT_EQ(canvas().recordCount(), 1u);
  EXPECT_TRUE(isRed(onScreen(400, 540)));
  EXPECT_TRUE(isWhite(onScreen(960, 200)));
}

// A tablet or a browser may end the app while it is away, without a word:
// going to the background writes the draft at once, not a moment later.
TEST_F(Paint, GoingToTheBackgroundWritesTheDraftAtOnce) {
  stroke(0, {{200, 540}, {1700, 540}});
  h->engine().applicationPause(true);
  pw::Painting kept;
  std::string error;
  ASSERT_TRUE(pw::loadDraft(draft().string(), kept, error)) << error;
  EXPECT_EQ(kept.strokes.size(), 1u);
}

// A host with downloads (a browser) is handed each saved picture by its path.
TEST_F(Paint, ASavedPictureIsHandedToTheHost) {
  struct Downloads : pw::HostServices {
    std::vector<std::string>* saved;
    void pictureSaved(const std::string& path) override { saved->push_back(path); }
  };
  std::vector<std::string> saved;
  auto host = std::make_unique<Downloads>();
  host->saved = &saved;
  pw::EnginePlatform::setHost(std::move(host));
  stroke(0, {{200, 540}, {1700, 540}});
  h->tap("Canvas/Save");
  h->frame();
  waitForSave();
  auto files = albumFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(saved, std::vector<std::string>{files[0].string()});
}

TEST_F(Paint, ABadDraftIsSetAsideAndThePageStartsBlank) {
  // The app is closed before the file is written, so that it cannot put its own draft over it.
  h.reset();
  fs::create_directories(draft().parent_path());
  // Broken twice: the brackets are never closed, and a point list with one number is no pair.
  std::ofstream(draft()) << "{\"painting\": 1, \"width\": 1920, \"height\": 1080, \"strokes\": [{\"points\": [1]}";
  h = std::make_unique<Harness>("Game4_Paint");
  start();
  EXPECT_TRUE(canvas().blank());
  EXPECT_TRUE(logged("painting draft"));
  EXPECT_TRUE(fs::exists(draft().string() + ".bad"));
}

// A draft that no longer reads is set aside with the page it names, and the
// next draft kept does not take that page away.
TEST_F(Paint, ABadDraftIsSetAsideWithItsPage) {
  pw::Painting page;
  for (int i = 0; i < 60; ++i) {
    pw::Stroke s;
    s.color = {1, 0, 0, 1};
    s.points = {{100.f + static_cast<float>(i) * 28, 200}, {100.f + static_cast<float>(i) * 28, 800}};
    page.strokes.push_back(std::move(s));
  }
  canvas().replace(std::move(page));
  h->frame();
  h.reset();
  std::vector<fs::path> bases;
  for (auto& e : fs::directory_iterator(draft().parent_path()))
    if (e.path().filename().string().starts_with("painting-draft-base-")) bases.push_back(e.path());
  ASSERT_EQ(bases.size(), 1u);
  std::ifstream in(bases[0], std::ios::binary);
  std::string pageBytes(std::istreambuf_iterator<char>(in), {});
  std::ofstream(draft(), std::ios::trunc) << "{\"painting\": 2, \"base\": ";
  h = std::make_unique<Harness>("Game4_Paint");
  start();
  EXPECT_TRUE(canvas().blank());
  stroke(0, {{200, 900}, {1700, 900}});
  h->frame();
  EXPECT_TRUE(fs::exists(draft().string() + ".bad"));
  std::ifstream kept(bases[0].string() + ".bad", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), pageBytes);
}

// A desktop's logout or timeout(1) ends the app with SIGTERM: the painting is kept.
TEST_F(Paint, ThePaintingIsKeptWhenTheAppIsStoppedBySignal) {
  h.reset();
  pid_t pid = startPaintingOneStroke();
  ASSERT_GE(pid, 0);
  // The scripted stroke is over within the first game second, which a
  // headless run reaches in a few milliseconds.
  usleep(2000 * 1000);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  pw::Painting p;
  std::string error;
  ASSERT_TRUE(pw::loadDraft(draft().string(), p, error)) << error;
  EXPECT_EQ(p.strokes.size(), 1u);
}

// A headless script repeats: a save started by a tap is done on the next
// frame, so a second tap later in the script saves again, every run.
TEST_F(Paint, SavesInAHeadlessScriptEndAtAFixedTime) {
  h.reset();
  std::string input = (dir / "in.txt").string();
  std::ofstream(input) << "0.2 touch-begin 0 400 600\n0.3 touch-move 0 1400 600\n0.4 touch-end 0 1400 600\n"
                          "1 tap Canvas/Save\n1.5 tap Canvas/Save\n";
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    fs::remove_all(album());
    std::string dump = (dir / "dump.json").string();
    testutil::Ran r =
        testutil::runProgram({POLLYWICK_BINARY, "--headless", "--scene", "Game4_Paint", "--seconds", "1.6", "--input",
                              input, "--settings", (dir / "s.ini").string(), "--dump", dump},
                             dir.string());
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json d = nlohmann::json::parse(testutil::readFile(dump));
    int saved = 0;
    for (auto& line : d["log"]) saved += line.get<std::string>().rfind("Path:", 0) == 0;
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(albumFiles().size(), 2u);
    for (auto& sc : d["scripts"]) {
      if (sc["type"] == "Game4_Paint") {
        EXPECT_EQ(sc["fields"]["IS_SAVING_PHOTO"], false);
      }
    }
  }
}

// A crash or a power cut loses at most the stroke in progress: each finished
// stroke, undo and clear is on the disk by the next frame.
TEST_F(Paint, EveryStrokeIsOnTheDiskAMomentAfterItEnds) {
  stroke(0, {{200, 540}, {1700, 540}});
  h->frame();
  EXPECT_EQ(keptDraft().strokes.size(), 1u);
  // A finger still painting is not kept yet; the one that ended is.
  stroke(0, {{200, 300}, {1700, 300}});
  pw::inputDevice().pointerDown(1, screenAt(300, 900));
  h->frame();
  pw::inputDevice().pointerMove(1, screenAt(1600, 900));
  h->frame();
  EXPECT_EQ(keptDraft().strokes.size(), 2u);
  pw::inputDevice().pointerUp(1, screenAt(1600, 900));
  h->frame();
  h->frame();
  EXPECT_EQ(keptDraft().strokes.size(), 3u);
  h->tap("Canvas/Undo");
  h->frame();
  EXPECT_EQ(keptDraft().strokes.size(), 2u);
}

// kill -9 right after a stroke: no clean exit, the stroke is still there.
TEST_F(Paint, AStrokeSurvivesTheAppBeingKilled) {
  h.reset();
  pid_t pid = startPaintingOneStroke();
  ASSERT_GE(pid, 0);
  // The stroke ends within the first game second, a few milliseconds of a
  // headless run; the draft is looked for a little longer than that.
  for (int i = 0; i < 100 && !fs::exists(draft()); ++i) usleep(50 * 1000);
  usleep(200 * 1000);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(keptDraft().strokes.size(), 1u);
}

// A full disk (here: no folder can be made for the draft) fails every
// stroke's write; it is said once, and the next stroke once there is room
// keeps the whole page.
TEST_F(Paint, ADraftThatCannotBeWrittenIsReportedOnceAndKeptWhenThereIsRoom) {
  fs::remove_all(draft().parent_path());
  fs::create_directories(draft().parent_path().parent_path());
  std::ofstream(draft().parent_path()) << "in the way";
  for (int i = 0; i < 5; ++i) stroke(0, {{200, 100.f + i * 150}, {1700, 100.f + i * 150}});
  h->frame();
  int reported = 0;
  for (auto& l : pw::log().problems()) reported += l.find("cannot keep the painting draft") != std::string::npos;
  EXPECT_EQ(reported, 1);
  fs::remove(draft().parent_path());
  stroke(0, {{200, 1000}, {1700, 1000}});
  h->frame();
  EXPECT_EQ(keptDraft().strokes.size(), 6u);
}

// What a writer killed mid-write left half-written beside the draft and in
// the album goes at the next visit; a write that may be another instance's,
// under way, and files not of ours stay.
TEST_F(Paint, HalfWrittenFilesOfAKilledWriterGoAtTheNextVisit) {
  h.reset();
  const fs::path folder = draft().parent_path();
  fs::create_directories(folder);
  fs::create_directories(album());
  const std::vector<fs::path> stale{folder / ".painting-draft.json.AbC123",
                                    folder / ".painting-draft-base-0123abcd-5.png.Zx9Q8w",
                                    album() / ".picture_2027-01-02_10-00-00.Qw3rTy"};
  const std::vector<fs::path> kept{folder / ".painting-draft.json.Fresh1", folder / ".notes.txt.Qw3rTy",
                                   album() / ".holiday.Qw3rTy", album() / "picture_2027-01-02_10-00-00.png"};
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  for (auto& f : stale) std::ofstream(f) << "half";
  for (auto& f : kept) std::ofstream(f) << "whole";
  for (auto& f : stale) fs::last_write_time(f, old);
  for (size_t i = 1; i < kept.size(); ++i) fs::last_write_time(kept[i], old);
  h = std::make_unique<Harness>("Game4_Paint");
  start();
  for (auto& f : stale) EXPECT_FALSE(fs::exists(f)) << f;
  for (auto& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
}

// A page of a thousand strokes: undo goes back twenty steps whatever came
// before, older strokes still show (flattened under the newer ones), a clear
// lets what it hid go, and the draft stays small.
TEST_F(Paint, AThousandStrokesKeepTwentyUndoStepsAndASmallDraft) {
  pw::Painting page;
  for (int i = 0; i < 1000; ++i) {
    pw::Stroke s;
    s.color = {1, 0, 0, 1};
    float y = 40.f + static_cast<float>(i % 25) * 40.f;
    s.points = {{100, y}, {1800, y}};
    page.strokes.push_back(std::move(s));
  }
  canvas().replace(std::move(page));
  h->frame();
  EXPECT_LE(canvas().recordCount(), pw::kUndoSteps + pw::kFlattenBatch);
  for (size_t i = 0; i < pw::kUndoSteps; ++i) {
    h->tap("Canvas/Undo");
  }
  h->frame();
  EXPECT_EQ(canvas().recordCount(), 0u);
  EXPECT_FALSE(canvas().blank());
  // Every row was painted long before the last twenty: still on the page.
  EXPECT_TRUE(isRed(onScreen(960, 40)));
  EXPECT_TRUE(isRed(onScreen(960, 1000)));
  EXPECT_TRUE(isWhite(onScreen(960, 60)));
  EXPECT_EQ(keptDraft().strokes.size(), 0u);
  EXPECT_TRUE(keptDraft().base);
  uintmax_t bytes = 0;
  for (auto& f : fs::directory_iterator(draft().parent_path())) bytes += f.file_size();
  EXPECT_LT(bytes, 200u * 1024);
  // Cleared, and painted on past the undo steps: what the clear hid is gone.
  h->press("Canvas/Clear");
  h->advance(Game4_Paint::kHoldToClear + 0.1);
  h->release("Canvas/Clear");
  h->frame();
  for (int i = 0; i < 30; ++i) stroke(0, {{100.f + i * 50, 500}, {100.f + i * 50, 520}});
  for (size_t i = 0; i < pw::kUndoSteps + pw::kFlattenBatch; ++i) h->tap("Canvas/Undo");
  h->frame();
  EXPECT_TRUE(isWhite(onScreen(960, 40)));
  EXPECT_TRUE(isRed(onScreen(110, 510)));  // flattened after the clear
  // The saved picture is the page as shown.
  h->tap("Canvas/Save");
  h->frame();
  auto files = albumFiles();
  ASSERT_EQ(files.size(), 1u);
  SDL_Surface* s = IMG_Load(files[0].c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(isRed(pixel(s, 110, 510)));
  EXPECT_TRUE(isWhite(pixel(s, 960, 40)));
  SDL_FreeSurface(s);
}

// The draft as earlier versions wrote it, every record in the text: it
// opens, what undo no longer reaches flattened, and is kept anew.
TEST_F(Paint, ADraftOfAnEarlierVersionStillOpens) {
  h.reset();
  fs::create_directories(draft().parent_path());
  std::string text = "{\"painting\":1,\"width\":1920,\"height\":1080,\"paper\":[1,1,1,1],\"strokes\":[";
  for (int i = 0; i < 60; ++i)
    text += std::string(i ? "," : "") + "{\"color\":[1,0,0,1],\"width\":24,\"points\":[" +
            std::to_string(100 + i * 28) + ",200," + std::to_string(100 + i * 28) + ",800]}";
  std::ofstream(draft()) << text << "]}";
  h = std::make_unique<Harness>("Game4_Paint");
  start();
  EXPECT_LE(canvas().recordCount(), pw::kUndoSteps + pw::kFlattenBatch);
  EXPECT_TRUE(isRed(onScreen(100, 500)));
  EXPECT_TRUE(isRed(onScreen(100 + 59 * 28, 500)));
  h->frame();
  EXPECT_TRUE(keptDraft().base);
  h.reset();
  h = std::make_unique<Harness>("Game4_Paint");
  start();
  EXPECT_TRUE(isRed(onScreen(100, 500)));
}

// A second finger's undo while the first paints: the last finished stroke
// goes, and the first finger's stroke goes on.
TEST_F(Paint, AnUndoWhileAFingerPaintsTakesTheLastFinishedStroke) {
  stroke(0, {{200, 300}, {1700, 300}});
  pw::inputDevice().pointerDown(1, screenAt(200, 800));
  h->frame();
  pw::inputDevice().pointerMove(1, screenAt(900, 800));
  h->frame();
  h->tap("Canvas/Undo");
  pw::inputDevice().pointerMove(1, screenAt(1700, 800));
  h->frame();
  pw::inputDevice().pointerUp(1, screenAt(1700, 800));
  h->frame();
  ASSERT_EQ(canvas().recordCount(), 1u);
  EXPECT_TRUE(isWhite(onScreen(960, 300)));
  EXPECT_TRUE(isRed(onScreen(500, 800)));
  EXPECT_TRUE(isRed(onScreen(1400, 800)));  // painted after the undo
  // With only a stroke in progress, undo has nothing to take.
  h->tap("Canvas/Undo");
  ASSERT_EQ(canvas().recordCount(), 0u);
  pw::inputDevice().pointerDown(1, screenAt(200, 500));
  h->frame();
  h->tap("Canvas/Undo");
  pw::inputDevice().pointerUp(1, screenAt(1700, 500));
  h->frame();
  EXPECT_EQ(canvas().recordCount(), 1u);
}

// The stamp's picture (the sun) over a page pixel: its orange disc.
bool isSun(Rgb c) { return std::abs(c.r - 0xFF) < 30 && std::abs(c.g - 0xAC) < 30 && std::abs(c.b - 0x33) < 40; }

TEST_F(Paint, ATapPlacesTheChosenStampAtTheFingerAndUndoTakesItAway) {
  h->tap("Canvas/Stamps");
  h->frame();
  ASSERT_TRUE(h->object("Canvas/StampPicker")->activeInHierarchy());
  h->tap("Canvas/StampPicker/Panel/Sun");
  h->frame();
  EXPECT_FALSE(h->object("Canvas/StampPicker")->activeInHierarchy());
  EXPECT_EQ(canvas().recordCount(), 0u);  // choosing over the page paints nothing
  EXPECT_EQ(h->object("Canvas/Stamps/Icon")->image->picture, "words/002");
  for (pw::Vec2 at : {pw::Vec2{500, 400}, pw::Vec2{1300, 700}}) {
    pw::inputDevice().pointerDown(0, screenAt(at.x, at.y));
    h->frame();
    pw::inputDevice().pointerUp(0, screenAt(at.x, at.y));
    h->frame();
  }
  ASSERT_EQ(canvas().recordCount(), 2u);
  const pw::Stroke& first = canvas().painting.strokes[0];
  EXPECT_EQ(first.stamp, "words/002");
  EXPECT_NEAR(first.points[0].x, 500, 1.5f);
  EXPECT_NEAR(first.points[0].y, 400, 1.5f);
  EXPECT_FLOAT_EQ(first.width, 1080 * 0.2f);
  EXPECT_TRUE(isSun(onScreen(500, 400)));
  EXPECT_TRUE(isSun(onScreen(1300, 700)));
  EXPECT_TRUE(isWhite(onScreen(500 + 150, 400)));  // a stamp's size, not the page's
  h->tap("Canvas/Undo");
  h->frame();
  EXPECT_TRUE(isWhite(onScreen(1300, 700)));
  EXPECT_TRUE(isSun(onScreen(500, 400)));
  // A colour goes back to painting.
  h->tap("Canvas/Palette/Red");
  h->frame();
  stroke(0, {{200, 900}, {1700, 900}});
  EXPECT_TRUE(canvas().painting.strokes.back().stamp.empty());
  EXPECT_TRUE(isRed(onScreen(960, 900)));
}

TEST_F(Paint, TheSavedPictureHasTheStampsAndSoDoesTheDraft) {
  h->tap("Canvas/Stamps");
  h->frame();
  h->tap("Canvas/StampPicker/Panel/Sun");
  h->frame();
  pw::inputDevice().pointerDown(0, screenAt(700, 500));
  h->frame();
  pw::inputDevice().pointerUp(0, screenAt(700, 500));
  h->frame();
  h->tap("Canvas/Palette/Red");
  h->frame();
  stroke(0, {{200, 900}, {1700, 900}});
  h->tap("Canvas/Save");
  h->frame();
  waitForSave();
  auto files = albumFiles();
  ASSERT_EQ(files.size(), 1u);
  SDL_Surface* s = IMG_Load(files[0].c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(isSun(pixel(s, 700, 500)));
  EXPECT_TRUE(isWhite(pixel(s, 700 + 150, 500)));
  EXPECT_TRUE(isRed(pixel(s, 960, 900)));
  SDL_FreeSurface(s);
  // Out of the scene and back: the stamp is still where it was.
  h->tap("Canvas/Home");
  h->advance(0.2);
  h->load("Game4_Paint");
  start();
  ASSERT_EQ(canvas().recordCount(), 2u);
  EXPECT_EQ(canvas().painting.strokes[0].stamp, "words/002");
  EXPECT_TRUE(isSun(onScreen(700, 500)));
}

TEST_F(Paint, ADraftStampOutsideTheSetIsReportedAndTheRestComesBack) {
  h.reset();
  fs::create_directories(draft().parent_path());
  std::string text =
      "{\"painting\":1,\"width\":1920,\"height\":1080,\"paper\":[1,1,1,1],\"strokes\":["
      "{\"stamp\":\"words/050\",\"at\":[300,300],\"size\":216},"
      "{\"stamp\":\"words/002\",\"at\":[900,500],\"size\":216}]}";
  std::ofstream(draft()) << text;
  h = std::make_unique<Harness>("Game4_Paint");
  start();
  // Of the two stamps only words/002 is accepted; the other is dropped without costing the rest of
  // the draft.
  ASSERT_EQ(canvas().recordCount(), 1u);
  EXPECT_EQ(canvas().painting.strokes[0].stamp, "words/002");
  EXPECT_TRUE(logged("\"words/050\""));
  EXPECT_TRUE(isSun(onScreen(900, 500)));
  std::ifstream kept(draft().string() + ".bad");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);
}

// Two instances keep the same draft at once, each with a new page at every
// write: whenever either opens the draft, the page it names is there.
TEST(PaintingRecords, TwoWritersAtOnceNeverLeaveADraftWithoutItsPage) {
  const fs::path dir = fs::path(pw::xdgDataHome()) / "two-writers";
  const std::string path = (dir / "painting-draft.json").string();
  std::atomic<uint64_t> serial{1u << 30};
  std::atomic<int> writing{2}, failedWrites{0};
  auto writer = [&](uint8_t shade) {
    for (int i = 0; i < 150; ++i) {
      pw::Painting p;
      p.width = p.height = 16;
      auto page = std::make_shared<pw::PagePixels>();
      page->width = page->height = 16;
      page->rgba.assign(16 * 16 * 4, shade);
      page->serial = ++serial;
      p.base = page;
      std::string error;
      if (!pw::saveDraft(path, p, error)) ++failedWrites;
    }
    --writing;
  };
  std::thread a(writer, 40), b(writer, 200);
  std::vector<std::string> failedReads;
  while (writing > 0) {
    pw::Painting back;
    back.width = back.height = 16;
    std::string error;
    if (!pw::loadDraft(path, back, error)) failedReads.push_back(error);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a visit opens it now and then
  }
  a.join();
  b.join();
  EXPECT_EQ(failedWrites, 0);
  EXPECT_EQ(failedReads, std::vector<std::string>{});
  pw::Painting back;
  back.width = back.height = 16;
  std::string error;
  EXPECT_TRUE(pw::loadDraft(path, back, error)) << error;
  EXPECT_TRUE(back.base);
}

TEST(PaintingRecords, ADraftReadsBackAsItWasAndBadOnesAreRefused) {
  pw::Painting p;
  p.strokes.push_back({{{10, 20}, {30.5f, 40.25f}}, {1, 0, 0, 1}, 36, false, ""});
  // A clear is a record with no points, kept in its place among the strokes.
  p.strokes.push_back({{}, {}, 24, true, ""});
  p.strokes.push_back({{{700, 300.5f}}, {}, 216, false, "words/002"});
  pw::Painting back;
  std::string error;
  ASSERT_TRUE(pw::paintingFromJson(pw::paintingToJson(p), back, error)) << error;
  ASSERT_EQ(back.strokes.size(), 3u);
  EXPECT_EQ(back.strokes[0].points.size(), 2u);
  EXPECT_FLOAT_EQ(back.strokes[0].points[1].x, 30.5f);
  EXPECT_TRUE(back.strokes[1].clear);
  EXPECT_EQ(back.strokes[2].stamp, "words/002");
  EXPECT_FLOAT_EQ(back.strokes[2].points[0].y, 300.5f);
  EXPECT_FLOAT_EQ(back.strokes[2].width, 216);
  // A draft written before there were stamps.
  ASSERT_TRUE(
      pw::paintingFromJson("{\"painting\":1,\"width\":1920,\"height\":1080,\"paper\":[1,1,1,1],"
                           "\"strokes\":[{\"color\":[1,0,0,1],\"width\":36,\"points\":[1,2,30,40]},"
                           "{\"clear\":true}]}",
                           back, error))
      << error;
  ASSERT_EQ(back.strokes.size(), 2u);
  EXPECT_TRUE(back.strokes[0].stamp.empty());
  // An otherwise good draft, open at its stroke list: each text that continues it can be refused
  // only for the one stroke it adds.
  const std::string page = "{\"painting\":1,\"width\":1920,\"height\":1080,\"paper\":[1,1,1,1],\"strokes\":[";
  for (std::string bad :
       {std::string(""), std::string("[]"), std::string("{\"painting\": 2}"),
        std::string("{\"painting\":1,\"width\":1e9,\"height\":1080,\"paper\":[1,1,1,1],\"strokes\":[]}"),
        page + "{\"color\":[1,0,0,1],\"width\":-3,\"points\":[1,2]}]}",
        page + "{\"stamp\":\"../../etc/x\",\"at\":[1,2],\"size\":216}]}",
        page + "{\"stamp\":7,\"at\":[1,2],\"size\":216}]}",
        page + "{\"stamp\":\"words/002\",\"at\":[1],\"size\":216}]}",
        page + "{\"stamp\":\"words/002\",\"at\":[1,2],\"size\":0}]}"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(pw::paintingFromJson(bad, back, error));
  }
}

}  // namespace
