// The headless runner as tools drive it: input scripts and their errors, the
// scripted actions, the dump document, and whole runs with dumps on a clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/runner/engine.h"
#include "engine/runner/headless.h"
#include "pollywick/clock.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/platform.h"
#include "pollywick/script.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace {

// Follows a scripted action from text to effect: a line is parsed into a timed action, applied to
// a live engine, and its result read back from a probe script, the JSON dump or the exit code of a
// whole run. The probe stands in the test scene and notes the calls that reach it, stamped with
// game time, beside values the dump should show. Its notes are static and outlive a scene, so
// tests that read them clear them first. Input actions are looked for only after a frame has been
// stepped, while calls, shots and scene changes are checked at once.
struct HeadlessProbe : pw::Script {
  pw::TextRef label;
  // Starts at 0 with a fresh script, so the sum tells which "add" calls arrived: 2 and 5 leave 7
  // at the end of a run.
  int total = 0;
  static int runs;
  static std::vector<std::string> seen;
  static void note(const std::string& what) {
    std::ostringstream s;
    s << what << "@" << pw::gameTime().time;
    seen.push_back(s.str());
  }
  void clicked() { note("click"); }
  void down() { note("down"); }
  void up() { note("up"); }
  void say(std::string w) { note("say " + w); }
  void add(int n) { total += n; }
  // Leaves one trace in each of four parts of the dump: log, sounds, links and settings. The dump
  // test looks for these same values, so a change here must be made there too.
  void chatter() {
    pw::log().debug("hello from the probe");
    gameObject().audio->playOneShot(pw::audio().load("sounds/touch"));
    pw::platform().openURL("https://example.org/help");
    pw::settings().setInt("PROBE", 4);
  }
};
// Not 0, so that the dump's "statics" entry can be told from a value that was merely defaulted.
int HeadlessProbe::runs = 3;
std::vector<std::string> HeadlessProbe::seen;
// The names given here are the ones input scripts and the dump use: "call Ui add 2" finds the
// method under "add", and the sum shows up under "total" in the script's fields.
const bool registered = pw::ScriptClass<HeadlessProbe>("HeadlessProbe")
                            .field("label", &HeadlessProbe::label)
                            .runtimeField("total", &HeadlessProbe::total)
                            .staticField("runs", &HeadlessProbe::runs)
                            .method("clicked", &HeadlessProbe::clicked)
                            .method("down", &HeadlessProbe::down)
                            .method("up", &HeadlessProbe::up)
                            .method("say", &HeadlessProbe::say)
                            .method("add", &HeadlessProbe::add)
                            .method("chatter", &HeadlessProbe::chatter);

using Seen = std::vector<std::string>;

// The seven lines hold five actions, since the comment line and the blank one yield none. They are
// written at 1.5, 0.25, 1.5, 0 and 2 seconds and come out as 0, 0.25, 1.5, 1.5 and 2.
TEST(InputScript, ParsesTimesActionsAndArgumentsInTimeOrder) {
  std::vector<pw::ScriptedAction> out;
  std::string err;
  ASSERT_TRUE(
      pw::parseInputScript("# a comment\n"
                           "\n"
                           "1.5 tap Canvas/Button   # trailing comment\n"
                           "0.25 touch-begin 1 10.5 20\n"
                           "1.5 call Ui say hi\n"
                           "0 key left\n"
                           "2 tap Pond/Lily#2 #the third lily\n",
                           out, err))
      << err;
  ASSERT_EQ(out.size(), 5u);
  // A '#' that starts a word opens a comment, so "#the third lily" is dropped, while the one in
  // "Lily#2" has a letter before it and stays in the argument.
  EXPECT_EQ(out[4].args, std::vector<std::string>{"Pond/Lily#2"}) << "'#' inside a word is part of a path";
  EXPECT_EQ(out[0].verb, "key");
  // The line number counts comments and blank lines and survives the sorting: the key action comes
  // first in time but was written sixth.
  EXPECT_EQ(out[0].line, 6);
  EXPECT_EQ(out[1].verb, "touch-begin");
  EXPECT_EQ(out[1].at, 0.25);
  EXPECT_EQ(out[1].args, (std::vector<std::string>{"1", "10.5", "20"}));
  EXPECT_EQ(out[2].verb, "tap") << "equal times keep their written order";
  EXPECT_EQ(out[2].args, std::vector<std::string>{"Canvas/Button"});
  EXPECT_EQ(out[3].verb, "call");
  EXPECT_EQ(out[3].args, (std::vector<std::string>{"Ui", "say", "hi"}));
}

// Each case pairs a bad line with a piece of the message it must give. Key names are matched by
// case, so "Enter" is refused, and sizes must be whole numbers from 16 to 16384, so both 8 and
// 800.5 fail on the same rule.
TEST(InputScript, ErrorsNameTheLine) {
  struct Case {
    const char* line;
    const char* why;
  } cases[] = {
      {"soon tap A", "time"},
      {"-1 tap A", "time"},
      {"nan tap A", "time"},
      {"2", "missing action"},
      {"2 jump A", "unknown action"},
      {"2 tap", "takes 1"},
      {"2 tap A B", "takes 1"},
      {"2 touch-begin 1 x 3", "\"x\" is not a number"},
      {"2 touch-end 1 2", "takes 3"},
      {"2 key jump", "left, right, up, down, tab, space, enter or escape"},
      {"2 key-down Enter", "left, right"},
      {"2 key-up", "takes 1"},
      {"2 tilt lots", "number"},
      {"2 call Ui", "takes 2 or 3"},
      {"2 call Ui say a b", "takes 2 or 3"},
      {"2 resize 800", "takes 2"},
      {"2 resize 800 wide", "width and a height"},
      {"2 resize 8 600", "16 to 16384"},
      {"2 resize 800.5 600", "16 to 16384"},
  };
  for (auto& c : cases) {
    std::vector<pw::ScriptedAction> out;
    std::string err;
    // The bad line comes after a comment, a good action and a blank line, which makes it the
    // fourth. The good lines on both sides show that one bad line fails the whole script.
    std::string text = std::string("# first\n0.5 tap Canvas/Button\n\n") + c.line + "\n1 tap Canvas/Button\n";
    EXPECT_FALSE(pw::parseInputScript(text, out, err)) << c.line;
    EXPECT_EQ(err.rfind("line 4: ", 0), 0u) << c.line << ": " << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << c.line << ": " << err;
  }
}

// Applies single actions to a running scene, without the runner's clock. One frame is stepped
// before the notes are cleared, so whatever the scene does on its first frame is not counted.
struct Actions : ::testing::Test {
  Harness h{"TestHeadless"};
  void SetUp() override {
    h.frame();
    HeadlessProbe::seen.clear();
  }
  // Parses one line and applies its action straight away, so the leading time is needed only to
  // satisfy the parser. A line that doesn't parse fails the test here; a failure to apply is
  // returned, with its message in "error" if the caller wants it.
  bool act(const std::string& line, std::string* error = nullptr) {
    std::vector<pw::ScriptedAction> a;
    std::string err;
    EXPECT_TRUE(pw::parseInputScript(line, a, err)) << err;
    bool ok = pw::applyAction(h.engine(), a.at(0), err);
    if (error) *error = err;
    return ok;
  }
};

TEST_F(Actions, TapPressAndReleaseWorkTheButtonAtItsCentre) {
  ASSERT_TRUE(act("0 tap Canvas/Button"));
  h.frame();
  h.frame();
  EXPECT_EQ(HeadlessProbe::seen.size(), 3u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // ignores the time after the "@".
  EXPECT_EQ(HeadlessProbe::seen[0].rfind("down@", 0), 0u);
  EXPECT_EQ(HeadlessProbe::seen[2].rfind("click@", 0), 0u);

  HeadlessProbe::seen.clear();
  ASSERT_TRUE(act("0 press Canvas/Button"));
  h.advance(0.5);
  // Half a second of holding adds nothing to the single "down": the "up" and the click come only
  // with the release, which brings the count to three.
  EXPECT_EQ(HeadlessProbe::seen.size(), 1u) << "held";
  EXPECT_TRUE(h.object("Canvas/Button")->button->pressed);
  ASSERT_TRUE(act("0 release Canvas/Button"));
  h.frame();
  EXPECT_EQ(HeadlessProbe::seen.size(), 3u);
  EXPECT_EQ(HeadlessProbe::seen.back().rfind("click@", 0), 0u);

  std::string err;
  EXPECT_FALSE(act("0 tap Canvas/Nothing", &err));
  EXPECT_NE(err.find("Canvas/Nothing"), std::string::npos) << err;
}

TEST_F(Actions, CallRunsAMethodByNameWithItsArgument) {
  ASSERT_TRUE(act("0 call Ui say hola"));
  EXPECT_EQ(HeadlessProbe::seen.size(), 1u) << "at once";
  EXPECT_EQ(HeadlessProbe::seen[0].rfind("say hola@", 0), 0u);
  ASSERT_TRUE(act("0 call Ui add 4"));
  // A call without its argument still succeeds and adds nothing, so the total below stays at the 4
  // of the call before.
  ASSERT_TRUE(act("0 call Ui add"));
  EXPECT_EQ(h.object("Ui")->script<HeadlessProbe>()->total, 4);
  struct Bad {
    // Three ways to fail, each with its own clue in the message: an argument that isn't a number,
    // a method that isn't registered, and an object that isn't there.
    const char* line;
    const char* mentions;
  } bad[] = {{"0 call Ui add four", "cannot take"}, {"0 call Ui fly", "\"fly\""}, {"0 call Nobody say x", "Nobody"}};
  for (auto& b : bad) {
    std::string err;
    EXPECT_FALSE(act(b.line, &err)) << b.line;
    EXPECT_NE(err.find(b.mentions), std::string::npos) << b.line << ": " << err;
  }
}

TEST_F(Actions, AKeyIsPressedAndLetGoNextFrameOrHeldBetweenKeyDownAndKeyUp) {
  ASSERT_TRUE(act("0 key enter"));
  h.frame();
  EXPECT_TRUE(pw::input().getKeyDown(pw::Key::Enter));
  EXPECT_TRUE(pw::input().getKey(pw::Key::Enter));
  // "key" needs no release of its own: the first frame sees it go down and the second finds it up
  // again. "key-down" below lasts through a full second, until its "key-up".
  h.frame();
  EXPECT_FALSE(pw::input().getKey(pw::Key::Enter));
  ASSERT_TRUE(act("0 key-down space"));
  h.advance(1);
  EXPECT_TRUE(pw::input().getKey(pw::Key::Space));
  EXPECT_TRUE(pw::inputDevice().navHeld(pw::Nav::Press));
  ASSERT_TRUE(act("0 key-up space"));
  h.frame();
  EXPECT_FALSE(pw::inputDevice().navHeld(pw::Nav::Press));
  // The dump names the focus, or null where nothing can take it.
  EXPECT_EQ(h.dump()["focus"], "Canvas/Button");
  // With the button inactive nothing is left to take the focus, so the dump must hold a null under
  // the key.
  h.object("Canvas/Button")->setActive(false);
  h.frame();
  EXPECT_TRUE(h.dump()["focus"].is_null());
}

TEST_F(Actions, SceneShotKeyTiltAndRawTouches) {
  auto shot = (h.tempDir() / "frame.png").string();
  // The shot is written by the action itself, so the picture can be loaded without stepping a
  // frame.
  ASSERT_TRUE(act("0 shot " + shot));
  testutil::Picture p;
  ASSERT_TRUE(p.load(shot));
  EXPECT_EQ(p.w, 1920);
  std::string err;
  // A shot into a folder that doesn't exist fails; the folder is not made for it.
  EXPECT_FALSE(act("0 shot " + (h.tempDir() / "missing" / "x.png").string(), &err));

  // Three inputs are queued before a single frame, and that one frame must show them together.
  ASSERT_TRUE(act("0 key right"));
  ASSERT_TRUE(act("0 tilt -0.25"));
  ASSERT_TRUE(act("0 touch-begin 4 100 200"));
  h.frame();
  EXPECT_TRUE(pw::inputDevice().getKeyDown(pw::Key::Right));
  EXPECT_FLOAT_EQ(pw::inputDevice().acceleration().x, -0.25f);
  ASSERT_NE(pw::inputDevice().touch(4), nullptr);
  EXPECT_EQ(pw::inputDevice().touch(4)->position, (pw::Vec2{100, 200}));
  ASSERT_TRUE(act("0 touch-cancel 4 100 200"));
  h.frame();
  // A cancelled touch can still be found during the frame that reports it, which is what lets a
  // script see the phase.
  EXPECT_EQ(pw::inputDevice().touch(4)->phase, pw::TouchPhase::Canceled);

  // A resize lays the scene out anew on the next frame, and shots take its size.
  ASSERT_TRUE(act("0 resize 1280 720"));
  h.frame();
  EXPECT_EQ(h.engine().screenSize(), (pw::Vec2{1280, 720}));
  // 1280 of 1920 and 720 of 1080 are both two thirds, so width and height agree on the scale.
  EXPECT_FLOAT_EQ(h.engine().canvasScale(), 2.f / 3.f);
  ASSERT_TRUE(act("0 shot " + shot));
  ASSERT_TRUE(p.load(shot));
  EXPECT_EQ(p.w, 1280);
  EXPECT_EQ(p.h, 720);

  EXPECT_FALSE(act("0 scene TestSceneNope", &err));
  EXPECT_NE(err.find("TestSceneNope"), std::string::npos);
  // A scene that can't be loaded leaves the current one in place.
  EXPECT_EQ(h.engine().sceneName(), "TestHeadless");
  ASSERT_TRUE(act("0 scene TestSceneGood"));
  EXPECT_EQ(h.engine().sceneName(), "TestSceneGood");
}

TEST(Dump, HoldsEveryKeyToolsReadWithWorldValues) {
  HarnessOptions o;
  o.width = 1280;  // canvas scale 2/3: world and local values differ
  o.height = 720;
  Harness h("TestHeadless", o);
  h.frame();
  // Called after exactly one frame, which fixes the time of the sound below at 1/64 s.
  h.call("Ui", "chatter");
  h.advance(0.25);
  nlohmann::json d = h.dump();
  for (const char* key : {"scene", "time", "frame", "screen", "objects", "scripts", "statics", "settings", "log",
                          "problems", "sounds", "links"})
    EXPECT_TRUE(d.contains(key)) << key;
  EXPECT_EQ(d["scene"], "TestHeadless");
  // One frame and then 0.25 s, which is 16 more, make 17 steps of 1/64 s. Such fractions are exact
  // in binary, so the time can be compared without a tolerance.
  EXPECT_EQ(d["time"], 17.0 / 64);
  EXPECT_EQ(d["frame"], 17);
  EXPECT_EQ(d["screen"], nlohmann::json({1280, 720}));

  // Keyed by path for the lookups below. Asking a map for a missing path would add an empty entry,
  // so the caption is looked for with count first and the loop over the objects runs before those
  // lookups.
  std::map<std::string, nlohmann::json> objects;
  for (auto& j : d["objects"]) objects[j["path"]] = j;
  ASSERT_TRUE(objects.count("Canvas/Panel/Caption"));
  for (auto& [path, j] : objects)
    for (const char* key : {"path", "name", "active", "visible", "position", "size", "rotation", "scale"})
      EXPECT_TRUE(j.contains(key)) << path << " lacks " << key;
  auto& panel = objects["Canvas/Panel"];
  float s = 2.f / 3.f;
  // World values carry the canvas scale: 200 units across become about 133.3 pixels. The object's
  // own scale stays at 1, because the canvas factor isn't mixed into it.
  EXPECT_NEAR(panel["position"][0].get<float>(), 200 * s, 1e-3);
  EXPECT_NEAR(panel["position"][1].get<float>(), 100 * s, 1e-3);
  EXPECT_EQ(panel["position"].size(), 3u);
  EXPECT_NEAR(panel["size"][0].get<float>(), 200 * s, 1e-3) << "world pixels";
  EXPECT_EQ(panel["rotation"], 15);
  EXPECT_EQ(panel["scale"], nlohmann::json({1, 1, 1}));
  EXPECT_EQ(panel["picture"], "test/solid");
  EXPECT_EQ(panel["fill"], 0.5);
  EXPECT_EQ(panel["color"].size(), 4u);
  EXPECT_EQ(objects["Canvas/Panel/Caption"]["text"], "hola");
  EXPECT_NEAR(objects["Canvas/Panel/Caption"]["color"][2].get<float>(), 0x30 / 255.f, 1e-6);
  EXPECT_EQ(objects["Canvas/Spinner"]["animation"], "spin");
  EXPECT_FALSE(objects["Canvas/Panel/Hidden"]["active"].get<bool>());
  EXPECT_FALSE(objects["Canvas/Panel/Hidden"]["visible"].get<bool>());
  // Only the second dump sees this change; "d" is a finished document and still serves the checks
  // further down.
  h.object("Canvas/Panel")->setActive(false);
  nlohmann::json later = h.dump();
  for (auto& j : later["objects"])
    if (j["path"] == "Canvas/Panel/Caption") {
      EXPECT_TRUE(j["active"].get<bool>()) << "its own flag";
      EXPECT_FALSE(j["visible"].get<bool>()) << "but a parent is hidden";
    }

  ASSERT_EQ(d["scripts"].size(), 1u);
  EXPECT_EQ(d["scripts"][0]["path"], "Ui");
  EXPECT_EQ(d["scripts"][0]["type"], "HeadlessProbe");
  // A reference to another object is dumped as that object's path.
  EXPECT_EQ(d["scripts"][0]["fields"]["label"], "Canvas/Panel/Caption");
  EXPECT_EQ(d["statics"]["HeadlessProbe"]["runs"], 3);
  EXPECT_EQ(d["settings"]["PROBE"], 4);
  EXPECT_NE(std::find(d["log"].begin(), d["log"].end(), "hello from the probe"), d["log"].end());
  // 0.015625 is 1/64, the time of the frame after which the probe played the sound.
  EXPECT_EQ(d["sounds"], nlohmann::json::parse(R"([{"time": 0.015625, "clip": "sounds/touch"}])"));
  EXPECT_EQ(d["links"], nlohmann::json({"https://example.org/help"}));
  EXPECT_TRUE(d["problems"].empty()) << d["problems"].dump();
}

struct Runs : ::testing::Test {
  // Must stay ahead of the folder path below: members are built in the order they are declared,
  // and the path is asked of the harness.
  Harness h;
  std::string dir = h.tempDir().string();
  std::string input(const std::string& text) {
    std::string f = dir + "/input.txt";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the name is returned. A second call overwrites the same file.
    std::ofstream(f) << text;
    return f;
  }
};

TEST_F(Runs, ActionsLandOnTheFirstFrameAtTheirTimeAndTheDumpIsWrittenAtTheEnd) {
  pw::RunOptions o;
  o.scene = "TestHeadless";
  o.seconds = 1;
  o.dump = dir + "/state.json";
  o.shot = dir + "/end.png";
  o.inputFile = input("0.5 press Canvas/Button\n0.75 release Canvas/Button\n0.1 call Ui add 2\n1.5 call Ui add 5\n");
  HeadlessProbe::seen.clear();
  EXPECT_EQ(pw::runHeadless(h.engine(), o), 0);
  EXPECT_EQ(HeadlessProbe::seen, (Seen{"down@0.5", "up@0.75", "click@0.75"}));
  nlohmann::json d = nlohmann::json::parse(testutil::readFile(o.dump));
  EXPECT_EQ(d["time"], 1.0);
  // The call at 1.5 s lies beyond the one-second run, yet its 5 joins the earlier 2.
  EXPECT_EQ(d["scripts"][0]["fields"]["total"], 7) << "an action at the end still runs";
  EXPECT_TRUE(std::filesystem::exists(o.shot));
  // No temporary file may be left beside the finished dump.
  EXPECT_FALSE(std::filesystem::exists(o.dump + ".tmp"));
}

TEST_F(Runs, EveryWritesOneDocumentPerLineOnGameTime) {
  pw::RunOptions o;
  o.scene = "TestHeadless";
  o.seconds = 1;
  o.every = 0.25;
  o.dump = dir + "/states.jsonl";
  EXPECT_EQ(pw::runHeadless(h.engine(), o), 0);
  std::istringstream lines(testutil::readFile(o.dump));
  std::vector<double> times;
  for (std::string line; std::getline(lines, line);) times.push_back(nlohmann::json::parse(line)["time"]);
  // One second at 0.25 s intervals gives four documents: none for the start, one for the very end.
  EXPECT_EQ(times, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
}

TEST_F(Runs, AFailingActionIsReportedWithItsLineAndTheRunGoesOn) {
  pw::RunOptions o;
  o.scene = "TestHeadless";
  o.seconds = 0.5;
  o.dump = dir + "/state.json";
  o.inputFile = input("0.1 tap Canvas/Nowhere\n0.2 call Ui add 1\n");
  // The exit code is 1 although the run finished: the second action still added its 1 and the dump
  // was written.
  EXPECT_EQ(pw::runHeadless(h.engine(), o), 1);
  nlohmann::json d = nlohmann::json::parse(testutil::readFile(o.dump));
  EXPECT_EQ(d["scripts"][0]["fields"]["total"], 1);
  EXPECT_EQ(testutil::problemsMentioning("line 1: no object \"Canvas/Nowhere\""), 1);

  // Unlike a missing object, this is an error in the script's text, and the message names the file
  // as well as the line.
  o.inputFile = input("0.1 tap\n");
  EXPECT_EQ(pw::runHeadless(h.engine(), o), 1);
  EXPECT_EQ(testutil::problemsMentioning("input.txt: line 1: \"tap\" takes 1"), 1);
  o.inputFile = dir + "/no-such-input.txt";
  EXPECT_EQ(pw::runHeadless(h.engine(), o), 1);
  // With no input file the scene name is the only thing left that can fail the run.
  o.inputFile.clear();
  o.scene = "TestSceneNope";
  EXPECT_EQ(pw::runHeadless(h.engine(), o), 1);
}

}  // namespace
