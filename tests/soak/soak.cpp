// The soak: every shipped scene under a stream of seeded random input —
// fingers going down, moving and lifting on and off the screen, several at
// once, taps on every button, keys, tilts and scene switches — watching for
// what a crash report would not show: a step that hangs, objects that pile
// up, warnings that repeat without end, a sound that cannot play (every sound
// is mixed, on SDL's dummy device). Under the sanitizer build a memory
// fault stops it with the scene and seed already printed. It runs in folders
// of its own (HOME, XDG, pictures): the paintings it saves and the settings
// its taps change are never a user's.
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/input.h"
#include "engine/platform/engine_side.h"
#include "engine/runner/engine.h"
#include "engine/runner/headless.h"
#include "engine/scene/scene.h"
#include "pollywick/focus.h"
#include "pollywick/input.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/paths.h"
#include "pollywick/platform.h"
#include "pollywick/process_state.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* kUsage =
    "usage: pollywick_soak [--seed N] [--seconds WALL_SECONDS] [--scene-seconds GAME_SECONDS]\n"
    "                      [--scene NAME] [--visits N]\n"
    "Feeds every shipped scene (or only NAME) seeded random input on the headless runner's clock,\n"
    "GAME_SECONDS a visit, until WALL_SECONDS have passed or N visits are done, and reports\n"
    "crashes, hangs, objects that pile up and warnings that never stop, with the seed that\n"
    "repeats the run. HOME, the XDG folders and the pictures folder are its own.\n";

struct Options {
  uint32_t seed = 1;
  double wallSeconds = 60;
  double sceneSeconds = 40;
  std::string scene;  // empty: every shipped scene
  long visits = 0;    // 0: until the time is up
};

// A step that takes this long is a hang, not a slow frame.
constexpr double kHangSeconds = 10;
// Objects or warnings past these in one visit of a scene are a leak or a flood.
constexpr size_t kMaxObjects = 4000;
constexpr size_t kMaxProblemsPerVisit = 200;

std::atomic<long> gStepStarted{0};  // steady-clock ms at the start of the running step, 0 between steps
std::string gWhere;                 // scene and seed of the running visit, for the watchdog

long nowMs() { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count(); }

std::vector<std::string> shippedScenes() {
  std::vector<std::string> out;
  const char* fixtures = std::getenv("POLLYWICK_TEST_FIXTURES");
  for (const std::string& n : pw::SceneLoader::sceneNames()) {
    std::string file = pw::findResource("scenes/" + n, {".json"});
    if (fixtures && file.rfind(fixtures, 0) == 0) continue;
    out.push_back(n);
  }
  return out;
}

size_t countObjects(pw::SceneObject& root) {
  size_t n = 0;
  pw::forEachObject(root, [&](pw::SceneObject&) { ++n; });
  return n;
}

std::vector<pw::Vec2> buttonCentres(pw::SceneObject& root) {
  std::vector<pw::Vec2> out;
  pw::forEachObject(root, [&](pw::SceneObject& o) {
    if (o.button && o.activeInHierarchy() && o.size().x > 0) out.push_back(o.worldCenter());
  });
  return out;
}

struct Soak {
  Options opt;
  std::mt19937 rng;
  std::vector<std::string> scenes;
  long inputs = 0, frames = 0, visits = 0;
  std::vector<std::string> failures;
  std::map<int, pw::Vec2> down;  // fingers held now

  explicit Soak(Options o) : opt(o), rng(o.seed), scenes(o.scene.empty() ? shippedScenes() : std::vector{o.scene}) {}

  float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng); }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  pw::Vec2 somewhere(pw::Vec2 screen) {
    if (chance(0.1)) return {uniform(-2 * screen.x, 3 * screen.x), uniform(-2 * screen.y, 3 * screen.y)};
    return {uniform(0, screen.x), uniform(0, screen.y)};
  }

  // One frame's worth of random input.
  void feed(pw::Engine& e, std::string& nextScene) {
    pw::Input& in = pw::inputDevice();
    pw::Vec2 screen = e.screenSize();
    if (chance(0.08) && down.size() < 4) {
      int f = pick(6);
      if (!down.count(f)) {
        down[f] = somewhere(screen);
        in.pointerDown(f, down[f]);
        ++inputs;
      }
    }
    for (auto it = down.begin(); it != down.end();) {
      if (chance(0.3)) {
        it->second = it->second + pw::Vec2{uniform(-60, 60), uniform(-60, 60)};
        in.pointerMove(it->first, it->second);
        ++inputs;
      }
      if (chance(0.06)) {
        in.pointerUp(it->first, it->second, chance(0.15));
        ++inputs;
        it = down.erase(it);
      } else {
        ++it;
      }
    }
    if (chance(0.05)) {
      auto centres = buttonCentres(e.root());
      if (!centres.empty()) {
        pw::Vec2 c = centres[static_cast<size_t>(pick(static_cast<int>(centres.size())))];
        in.pointerDown(10, c);
        in.pointerUp(10, c);
        ++inputs;
      }
    }
    if (chance(0.03)) {
      in.keyDown(chance(0.5) ? pw::Key::Left : pw::Key::Right);
      ++inputs;
    }
    // Keys and a controller on the focus: quick presses, and presses held
    // over frames (a switch held down, a drag between two presses). The way
    // back (Escape, the east button) comes seldom, so a game gets played.
    if (chance(0.04)) {
      const pw::Key k = chance(0.02) ? pw::Key::Escape : static_cast<pw::Key>(pick(static_cast<int>(pw::Key::Escape)));
      if (chance(0.7)) {
        in.keyTap(k);
      } else {
        in.key(k, !in.getKey(k));
      }
      ++inputs;
    }
    if (chance(0.01)) {
      const auto b = static_cast<pw::PadButton>(pick(10));
      if (b != pw::PadButton::East) in.padButton(b, chance(0.5));
      ++inputs;
    }
    if (chance(0.02)) {
      in.setTiltOverride(uniform(-1.5f, 1.5f));
      ++inputs;
    }
    if (chance(0.002)) nextScene = scenes[static_cast<size_t>(pick(static_cast<int>(scenes.size())))];
  }

  void fail(const std::string& what) {
    failures.push_back(what);
    std::printf("soak: FAILURE %s\n", what.c_str());
    std::fflush(stdout);
  }

  // One visit of a scene: random input for up to sceneSeconds of game time.
  void visit(const std::string& scene, uint32_t visitSeed, Clock::time_point deadline) {
    ++visits;
    char where[256];
    std::snprintf(where, sizeof where, "scene %s, visit seed %u (run seed %u)", scene.c_str(), visitSeed, opt.seed);
    gWhere = where;
    std::printf("soak: %s\n", where);
    std::fflush(stdout);
    pw::EngineOptions eo;
    eo.headless = true;
    eo.seed = visitSeed;
    eo.seeded = true;
    // Through SDL's mixing, as in a window: a sound that cannot play shows.
    eo.playSound = true;
    rng.seed(visitSeed);
    down.clear();
    pw::Engine e(eo);
    pw::resetProcessState();
    if (!e.init() || !e.loadScene(scene)) {
      fail(std::string(where) + ": does not load");
      return;
    }
    // One visit in three is played through one-switch scanning.
    pw::settings().setInt(pw::kScanKey, chance(0.33) ? 1 : 0);
    pw::settings().setInt(pw::kScanSpeedKey, pw::kScanMinMs + 500 * pick(5));
    size_t problemsAtStart = pw::log().problems().size();
    size_t peakObjects = 0;
    std::string current = scene;
    const long steps = static_cast<long>(opt.sceneSeconds / pw::kHeadlessStep);
    for (long s = 0; s < steps && Clock::now() < deadline; ++s) {
      std::string next;
      feed(e, next);
      gStepStarted = nowMs();
      e.step(static_cast<float>(pw::kHeadlessStep));
      if (s % 16 == 0) e.render();  // drawing is part of a frame too
      gStepStarted = 0;
      ++frames;
      pw::EnginePlatform::reset();  // a quit or a link asked for by a button: play on
      if (!next.empty()) {
        e.loadScene(next);
        current = next;
        down.clear();
      }
      if (s % 64 == 0) {
        size_t n = countObjects(e.root());
        peakObjects = std::max(peakObjects, n);
        if (n > kMaxObjects) {
          fail(std::string(where) + ": " + std::to_string(n) + " objects in " + current + " after " +
               std::to_string(s / 64) + " s: they keep piling up");
          return;
        }
        for (size_t i = problemsAtStart; i < pw::log().problems().size(); ++i)
          if (pw::log().problems()[i].find("cannot play sound") != std::string::npos) {
            fail(std::string(where) + ": " + pw::log().problems()[i]);
            return;
          }
        size_t problems = pw::log().problems().size() - problemsAtStart;
        if (problems > kMaxProblemsPerVisit) {
          fail(std::string(where) + ": " + std::to_string(problems) +
               " warnings, the last: " + pw::log().problems().back());
          return;
        }
      }
    }
    std::printf("soak:   %s ended in %s, at most %zu objects, %zu warnings\n", scene.c_str(), current.c_str(),
                peakObjects, pw::log().problems().size() - problemsAtStart);
  }

  int run() {
    if (scenes.empty()) {
      std::printf("soak: no scenes found\n");
      return 1;
    }
    auto start = Clock::now();
    auto deadline = start + std::chrono::milliseconds(static_cast<long>(opt.wallSeconds * 1000));
    std::printf("soak: seed %u, %zu scenes, %.0f s\n", opt.seed, scenes.size(), opt.wallSeconds);
    auto more = [&] { return Clock::now() < deadline && (opt.visits == 0 || visits < opt.visits); };
    for (size_t round = 0; more(); ++round)
      for (size_t i = 0; i < scenes.size() && more(); ++i)
        visit(scenes[i], opt.seed * 7919u + static_cast<uint32_t>(round * scenes.size() + i), deadline);
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("soak: %ld inputs over %ld frames in %ld scene visits, %.0f s; %zu failures; seed %u\n", inputs, frames,
                visits, took, failures.size(), opt.seed);
    for (auto& f : failures) std::printf("soak: failed: %s\n", f.c_str());
    std::printf("soak: %zu pictures saved in its own album\n", picturesSaved());
    return failures.empty() ? 0 : 1;
  }

  static size_t picturesSaved() {
    size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(pw::picturesDir(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      n += it->path().extension() == ".png";
    return n;
  }
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "pollywick_soak: %s needs a value\n%s", a.c_str(), kUsage);
      return 2;
    }
    double v = std::atof(argv[i + 1]);
    if (a == "--seed")
      o.seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    else if (a == "--seconds")
      o.wallSeconds = v;
    else if (a == "--scene-seconds")
      o.sceneSeconds = v;
    else if (a == "--scene")
      o.scene = argv[i + 1];
    else if (a == "--visits")
      o.visits = std::atol(argv[i + 1]);
    else {
      std::fprintf(stderr, "pollywick_soak: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  pw::OwnFolders own("pollywick-soak");
  // The watchdog: a step that never ends is reported with where it was.
  std::thread([] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      long started = gStepStarted.load();
      if (started && nowMs() - started > static_cast<long>(kHangSeconds * 1000)) {
        std::printf("soak: FAILURE %s: a step has not returned for %.0f s\n", gWhere.c_str(), kHangSeconds);
        std::fflush(stdout);
        std::_Exit(1);
      }
    }
  }).detach();
  return Soak(o).run();
}
