// Pollywick's entry point: parses the command line, then runs the window
// loop or the headless runner.
#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/engine_side.h"
#include "engine/platform/files.h"
#include "engine/platform/single_instance.h"
#include "engine/render/gl_probe.h"
#include "engine/render/render.h"
#include "engine/runner/engine.h"
#include "engine/runner/headless.h"
#include "engine/runner/window_input.h"
#include "pollywick/clock.h"
#include "pollywick/input.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/platform.h"
#include "pollywick/process_state.h"
#include "pollywick/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

// Frames that show nothing new are paced at this period rather than spun.
constexpr double kFramePeriod = 1.0 / 60.0;
// The longest wait: a stop signal, or a change a script makes without
// scheduling it, is seen at least this often.
constexpr double kMaxWait = 0.25;

const char* kUsage =
    "usage: pollywick [--fullscreen | --windowed | --kiosk] [--size WxH] [--scene NAME]\n"
    "                 [--software | --accelerated] [--settings FILE] [--system-language CODE] [--verbose]\n"
    "                 [--texture-budget MIB]\n"
    "       pollywick --headless --scene NAME [--seed N] [--seconds S] [--size WxH]\n"
    "                 [--input FILE] [--shot FILE.png] [--dump FILE.json [--every S]] [--every-frame]\n"
    "                 [--settings FILE] [--system-language CODE] [--verbose]\n"
    "benchmarks:      [--frames N] [--until S] [--every-frame] [--stats FILE.json] [--input FILE]\n"
    "--kiosk: for a classroom: full screen, the keyboard grabbed so desktop shortcuts\n"
    "         stay in the app, F11 ignored, no Quit button on the parents' page and\n"
    "         no link that leaves the app\n"
    "The renderer is chosen by itself: accelerated, unless its GL is a software rasteriser\n"
    "(llvmpipe, softpipe, swrast), where the software renderer is faster. --software or\n"
    "--accelerated forces one; --verbose logs which was chosen and why. What GL turned out\n"
    "to be is remembered in $XDG_CACHE_HOME/pollywick/gl-renderer for the next start.\n"
    "--texture-budget: what the renderer keeps of pictures and their copies, in MiB (default 32);\n"
    "         past it, the longest unused go first.\n";

// Returns the exit status 2, so main() can report a bad command line and leave in one statement:
// return usage(...). An empty reason prints the usage text alone.
int usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "pollywick: %s\n", why.c_str());
  std::fputs(kUsage, stderr);
  return 2;
}

// The fourth conversion is there to catch trailing text: "1280x800" converts exactly three items,
// "1280x800p" converts four and "1280" only one, so both of those fail. Each side must lie from 16
// to 16384. w and h are written only on success, so a refused size leaves the caller's values
// alone.
bool parseSize(const std::string& s, int& w, int& h) {
  int a = 0, b = 0;
  char x = 0, extra = 0;
  if (std::sscanf(s.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X')) return false;
  if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
  w = a;
  h = b;
  return true;
}

// A run length: finite, not negative, and at most a day of game time.
bool parseSeconds(const std::string& s, double& out) {
  // The range is tested on out itself, so a number out of range has already been stored when this
  // returns false. Callers must give up on false and not go on with out.
  return pw::parseFinite(s, out) && out >= 0 && out <= pw::kMaxRunSeconds;
}

// VmHWM is the kernel's high-water mark of resident memory, in kB. The 6 skips the label's own
// length; stol then passes over the blanks and stops at the unit. The result is 0 where the file
// or the line does not exist.
long peakRssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// An input script for a window run (a benchmark that must play), read
// before the window opens so a bad file fails at once.
bool readInputScript(const std::string& file, std::vector<pw::ScriptedAction>& out) {
  std::string text, err;
  if (!pw::readRegularFile(file, pw::kMaxInputScriptBytes, text, err)) {
    pw::log().error("cannot read input script " + file + ": " + err);
    return false;
  }
  if (!pw::parseInputScript(text, out, err)) {
    pw::log().error(file + ": " + err);
    return false;
  }
  return true;
}

int runWindow(pw::Engine& e, const std::string& scene, long maxFrames, double untilSeconds, bool everyFrame,
              const std::string& statsFile, Clock::time_point processStart,
              const std::vector<pw::ScriptedAction>& actions, int windowedW, int windowedH,
              pw::SingleInstance& instance) {
  // Loaded already when the engine started, unless it could not be then.
  if (e.sceneName() != scene && !e.loadScene(scene)) return 1;
  const double loadMs = e.lastLoadMs();
  SDL_Window* win = e.window();
  pw::Renderer& r = *e.renderer();
  // Per-frame figures, kept only for a stats file: a child's session runs for hours.
  const bool keepStats = !statsFile.empty();
  std::vector<double> frameMs;
  std::vector<double> frameAt;  // game time at each frame's start, to pick a stretch of play
  double firstFrameMs = 0;
  auto last = Clock::now();
  bool running = true;
  long frame = 0;
  size_t nextAction = 0;
  pw::WindowInput input(windowedW, windowedH);
  // Unless vsync was turned off on purpose (benchmarks of a frame's work).
  const bool selfPaced = !r.vsync() && SDL_GetHintBoolean(SDL_HINT_RENDER_VSYNC, SDL_TRUE);
  while (running) {
    if (!input.pump(e)) running = false;
    if (instance.askedForward()) {
      SDL_RestoreWindow(win);
      SDL_RaiseWindow(win);
      e.presentAgain();
      pw::log().debug("brought to the front by another start");
    }
    auto now = Clock::now();
    float dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
    last = now;
    auto frameStart = Clock::now();
    if (keepStats) frameAt.push_back(pw::gameTime().unscaledTime);
    // Scripted actions run on the first frame whose time reaches theirs, as headless.
    while (nextAction < actions.size() && actions[nextAction].at <= pw::gameTime().unscaledTime + dt + 1e-9) {
      std::string err;
      if (!pw::applyAction(e, actions[nextAction], err)) pw::log().error(err);
      ++nextAction;
    }
    e.step(dt);
    if (everyFrame) e.presentAgain();
    const bool presented = e.render();
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
    if (frame == 0) firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - processStart).count();
    if (keepStats) frameMs.push_back(ms);
    ++frame;
    if (pw::stopSignal() || pw::platform().quitRequested() || (maxFrames > 0 && frame >= maxFrames) ||
        (untilSeconds > 0 && pw::gameTime().unscaledTime >= untilSeconds))
      running = false;
    // A frame not presented, or presented without vsync, was not paced by the
    // display: wait for input, or for the next change the scene has coming,
    // or at least for a frame's time.
    if (running && (!presented || selfPaced)) {
      double idle = e.idleSeconds();
      if (nextAction < actions.size()) idle = std::min(idle, actions[nextAction].at - pw::gameTime().unscaledTime);
      if (untilSeconds > 0) idle = std::min(idle, untilSeconds - pw::gameTime().unscaledTime);
      const double pace = kFramePeriod - std::chrono::duration<double>(Clock::now() - frameStart).count();
      const double wait = std::min(kMaxWait, idle > 0 ? idle : pace);
      if (wait > 0.0005) {
        auto waitStart = Clock::now();
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(wait * 1000)));
        if (idle > 0) {
          e.idle(std::chrono::duration<double>(Clock::now() - waitStart).count());
          last = Clock::now();
        }
      }
    }
  }
  if (!statsFile.empty()) {
    nlohmann::json j;
    j["renderer"] = r.driverName();
    j["accelerated"] = r.accelerated();
    j["renderer_choice"] = r.choice();
    j["size"] = {r.width(), r.height()};
    j["first_frame_ms"] = firstFrameMs;
    j["scene_load_ms"] = loadMs;
    j["frame_ms"] = frameMs;
    j["frame_at_s"] = frameAt;
    j["peak_rss_kb"] = peakRssKb();
    pw::PixelStats px = r.pixelStats();  // as multiples of the screen's area
    j["pixels_per_frame"] = {{"mean", px.mean}, {"max", px.most}, {"last", px.last}};
    const pw::render::TextureCache& cache = r.cache();
    j["texture_cache"] = {{"budget_mib", static_cast<double>(cache.budget()) / (1 << 20)},
                          {"peak_mib", static_cast<double>(cache.peakBytes()) / (1 << 20)},
                          {"missed_frames", cache.missedFrames()}};
    long objects = 0;  // the scene as the last frame left it
    pw::forEachObject(e.root(), [&](pw::SceneObject&) { ++objects; });
    j["objects"] = objects;
    std::string err;
    if (!pw::writeOutput(statsFile, pw::dumpText(j) + "\n", err)) {
      pw::log().error("cannot write stats " + statsFile + ": " + err);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // A picture being rasterised or uploaded lives for a moment, on any thread:
  // served by mmap, it goes back to the system when freed, instead of
  // staying in the heap of the thread that made it.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  // The look at GL runs in a child of its own (engine/gl_probe.h).
  if (argc == 2 && std::strcmp(argv[1], pw::kGlProbeFlag) == 0) return pw::runGlProbe();
  auto processStart = Clock::now();
  pw::EngineOptions eo;
  eo.headless = false;
  eo.fullscreen = true;  // a children's app fills the screen
  pw::RunOptions ro;
  std::string scene = "MainMenu";
  bool headless = false, sizeGiven = false, windowedGiven = false, fullscreenGiven = false, sceneGiven = false;
  long frames = 0;
  double until = 0;
  bool everyFrame = false;
  bool software = false, accelerated = false;
  std::string stats;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option's value never looks like another option: "--scene --settings F"
    // lacks a scene name rather than naming the scene "--settings".
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--fullscreen") {
      eo.fullscreen = true;
      fullscreenGiven = true;
    } else if (a == "--windowed") {
      eo.fullscreen = false;
      windowedGiven = true;
    } else if (a == "--kiosk") {
      eo.kiosk = true;
    } else if (a == "--software") {
      eo.render = pw::RenderMode::Software;
      software = true;
    } else if (a == "--accelerated") {
      eo.render = pw::RenderMode::Accelerated;
      accelerated = true;
    } else if (a == "--verbose") {
      eo.verbose = true;
    } else if (a == "--texture-budget") {
      long long mib = 0;
      if (!value(v) || !pw::parseWhole(v, mib) || mib < 1 || mib > 4096)
        return usage("--texture-budget needs a whole number of MiB from 1 to 4096");
      eo.textureBudgetMiB = static_cast<int>(mib);
    } else if (a == "--scene") {
      if (!value(scene) || scene.empty()) return usage("--scene needs a name");
      sceneGiven = true;
    } else if (a == "--seed") {
      long long seed = 0;
      if (!value(v) || !pw::parseWhole(v, seed) || seed < 0 || seed > 4294967295LL)
        return usage("--seed needs a whole number from 0 to 4294967295");
      eo.seed = static_cast<uint32_t>(seed);
      eo.seeded = true;
    } else if (a == "--seconds") {
      if (!value(v) || !parseSeconds(v, ro.seconds))
        return usage("--seconds needs a number of seconds from 0 to 86400");
    } else if (a == "--every") {
      if (!value(v) || !parseSeconds(v, ro.every) || ro.every <= 0)
        return usage("--every needs a number of seconds above 0, at most 86400");
    } else if (a == "--size") {
      if (!value(v) || !parseSize(v, eo.width, eo.height)) return usage("--size needs WIDTHxHEIGHT");
      sizeGiven = true;
    } else if (a == "--input") {
      if (!value(ro.inputFile)) return usage("--input needs a file");
    } else if (a == "--shot") {
      if (!value(ro.shot)) return usage("--shot needs a file");
    } else if (a == "--dump") {
      if (!value(ro.dump)) return usage("--dump needs a file");
    } else if (a == "--settings") {
      if (!value(eo.settingsPath)) return usage("--settings needs a file");
    } else if (a == "--system-language") {
      if (!value(eo.systemLanguage) || eo.systemLanguage.size() < 2) return usage("--system-language needs a code");
      eo.systemLanguage = eo.systemLanguage.substr(0, 2);
    } else if (a == "--frames") {
      long long n = 0;
      if (!value(v) || !pw::parseWhole(v, n) || n < 1 || n > 100000000LL)
        return usage("--frames needs a whole number of frames from 1 to 100000000");
      frames = static_cast<long>(n);
    } else if (a == "--until") {
      if (!value(v) || !parseSeconds(v, until) || until <= 0)
        return usage("--until needs a number of seconds above 0, at most 86400");
    } else if (a == "--every-frame") {
      everyFrame = true;
    } else if (a == "--stats") {
      if (!value(stats)) return usage("--stats needs a file");
    } else {
      return usage("unknown option " + a);
    }
  }
  if (software && accelerated) return usage("--software and --accelerated exclude each other");
  if (!headless && (!ro.shot.empty() || !ro.dump.empty() || ro.seconds > 0))
    return usage("--shot, --dump and --seconds need --headless");
  if (eo.kiosk && windowedGiven) return usage("--kiosk keeps full screen: leave out --windowed");
  if (fullscreenGiven && windowedGiven) return usage("--fullscreen and --windowed exclude each other");
  if (headless && !sceneGiven) return usage("--headless needs --scene NAME");
  if (ro.every > 0 && ro.dump.empty()) return usage("--every needs --dump FILE.json");
  if (eo.kiosk) eo.fullscreen = true;
  if (!headless && !sizeGiven) {
    eo.width = 1280;
    eo.height = 800;
  }
  eo.headless = headless;
  ro.scene = scene;
  ro.drawEachFrame = everyFrame;

  // A second start on the same display brings the first forward and ends;
  // runs that end by themselves (benchmarks, tools) are left to run side by side.
  pw::SingleInstance instance;
  if (!headless && frames == 0 && until <= 0 && instance.claim(pw::instanceKey()) == pw::SingleInstance::Claim::Other) {
    std::fputs("pollywick: already running on this display: brought it to the front\n", stderr);
    return 0;
  }
  pw::installStopSignals();
  pw::Engine engine(eo);
  pw::resetProcessState();
  if (!engine.init(headless ? std::string() : scene)) return 1;
  if (headless) return pw::runHeadless(engine, ro);
  std::vector<pw::ScriptedAction> actions;
  if (!ro.inputFile.empty() && !readInputScript(ro.inputFile, actions)) return 1;
  int code =
      runWindow(engine, scene, frames, until, everyFrame, stats, processStart, actions, eo.width, eo.height, instance);
  return pw::stopSignal() ? 128 + pw::stopSignal() : code;
}
