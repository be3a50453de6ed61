// Pollywick's entry point in a browser. The page has put the resources in
// place and read the lasting store before main runs; each animation frame
// then runs one frame of the engine. The browser's own services (its share
// sheet, downloads, the motion sensor, the lasting store) are reached here.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/platform/engine_side.h"
#include "engine/platform/files.h"
#include "engine/render/render.h"
#include "engine/runner/engine.h"
#include "engine/runner/headless.h"
#include "engine/runner/window_input.h"
#include "pollywick/log.h"
#include "pollywick/paths.h"
#include "pollywick/platform.h"
#include "pollywick/process_state.h"
#include "pollywick/settings.h"

// ---- The page's side (web/shell.js sets up window.pollywickPage) -------------

// Copies the files under the lasting store's folder to the browser's store.
// One store transaction holds them all, so a reload sees all or none.
EM_JS(void, pw_js_persist, (), { pollywickPage.persist(); });
EM_JS(int, pw_js_share, (const char* title, const char* text),
      { return pollywickPage.shareText(UTF8ToString(title), UTF8ToString(text)) ? 1 : 0; });
EM_JS(int, pw_js_has_share_sheet, (), { return navigator.share ? 1 : 0; });
EM_JS(void, pw_js_picture_saved, (const char* path), { pollywickPage.pictureSaved(UTF8ToString(path)); });
EM_JS(void, pw_js_first_frame, (), { pollywickPage.firstFrame(); });
extern "C" void pw_js_keep_sdl_needs();  // web/library.js

namespace {

class BrowserHost : public pw::HostServices {
 public:
  bool hasShareSheet() const override { return pw_js_has_share_sheet() != 0; }
  bool share(const std::string& title, const std::string& text, const std::string&) override {
    return pw_js_share(title.c_str(), text.c_str()) != 0;
  }
  void pictureSaved(const std::string& path) override { pw_js_picture_saved(path.c_str()); }
  bool picturesDownloaded() const override { return true; }
};

struct App {
  explicit App(const pw::EngineOptions& o) : engine(o) {}
  pw::Engine engine;
  std::unique_ptr<pw::WindowInput> input;
  double last = 0;
  long frame = 0;
  unsigned long persisted = 0;
  // Each frame's own work, in milliseconds, for the page's benchmarks.
  std::vector<float> workMs;
};
App* gApp = nullptr;

void persistIfWritten() {
  unsigned long n = pw::durableWrites();
  if (n == gApp->persisted) return;
  gApp->persisted = n;
  pw_js_persist();
}

void frame() {
  App& a = *gApp;
  pw::Engine& e = a.engine;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (a.input->handle(e, ev)) continue;
    if (ev.type == SDL_WINDOWEVENT) e.presentAgain();
    if (ev.type == SDL_RENDER_TARGETS_RESET || ev.type == SDL_RENDER_DEVICE_RESET) e.renderer()->invalidate();
  }
  double now = emscripten_get_now();
  float dt = a.frame == 0 ? 1.f / 60 : std::min(0.1f, static_cast<float>((now - a.last) / 1000.0));
  a.last = now;
  e.step(dt);
  e.render();
  pw::settings().flush();
  persistIfWritten();
  if (a.workMs.size() < 100000) a.workMs.push_back(static_cast<float>(emscripten_get_now() - now));
  if (a.frame++ == 0) pw_js_first_frame();
}

}  // namespace

extern "C" {

// The app goes to the background (hidden, or the page is left): what must
// last is written and persisted now, for the page may not come back.
EMSCRIPTEN_KEEPALIVE void pw_web_pause(int paused) {
  if (!gApp) return;
  gApp->engine.applicationPause(paused != 0);
  pw::settings().flush();
  persistIfWritten();
}

// The device's acceleration including gravity, in m/s^2 along the screen's
// axes (x to the right, y up), as the page turned it for the orientation.
EMSCRIPTEN_KEEPALIVE void pw_web_motion(double x, double y, double z) {
  pw::inputDevice().setAccelerometer({static_cast<float>(x / SDL_STANDARD_GRAVITY),
                                      static_cast<float>(y / SDL_STANDARD_GRAVITY),
                                      static_cast<float>(z / SDL_STANDARD_GRAVITY)});
}

// The languages whose voices the page is still fetching, as bits 1 << L;
// called before the app starts, then as each arrives (or fails).
EMSCRIPTEN_KEEPALIVE void pw_web_voices_pending(int languages) {
  pw::audio().setVoicesPending(static_cast<unsigned>(languages));
}

// The same document as a headless dump, for tests.
EMSCRIPTEN_KEEPALIVE const char* pw_web_dump() {
  static std::string text;
  text = gApp ? pw::dumpState(gApp->engine).dump() : "null";
  return text.c_str();
}

// The frames' own work times so far, as a JSON array of milliseconds.
EMSCRIPTEN_KEEPALIVE const char* pw_web_frame_times() {
  static std::string text;
  text = gApp ? nlohmann::json(gApp->workMs).dump() : "[]";
  if (gApp) gApp->workMs.clear();
  return text.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
  pw::EngineOptions eo;
  eo.headless = false;
  eo.fullscreen = false;  // the page fills the browser's window, or its screen
  std::string scene = "MainMenu";
  std::vector<std::string> args(argv + 1, argv + argc);
  // The page passes what its address asked for, already checked there.
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    const std::string& k = args[i];
    const std::string& v = args[i + 1];
    long long n = 0;
    double d = 0;
    if (k == "--scene" && !v.empty()) scene = v;
    if (k == "--seed" && pw::parseWhole(v, n) && n >= 0 && n <= 4294967295LL) {
      eo.seed = static_cast<uint32_t>(n);
      eo.seeded = true;
    }
    if (k == "--system-language" && v.size() >= 2) eo.systemLanguage = v.substr(0, 2);
    if (k == "--width" && pw::parseFinite(v, d) && d >= 16 && d <= 16384) eo.width = static_cast<int>(d);
    if (k == "--height" && pw::parseFinite(v, d) && d >= 16 && d <= 16384) eo.height = static_cast<int>(d);
    if (k == "--software" && v == "1") eo.render = pw::RenderMode::Software;
    if (k == "--verbose" && v == "1") eo.verbose = true;
  }
  pw_js_keep_sdl_needs();
  // SDL's software frame has the window's size in CSS pixels while a dense
  // screen's canvas has more: it would fill only a corner. The software path
  // draws CSS pixels, which the browser stretches to the screen.
  if (eo.render == pw::RenderMode::Software) SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1");
  gApp = new App(eo);  // lives as long as the page
  pw::resetProcessState();
  pw::EnginePlatform::setHost(std::make_unique<BrowserHost>());
  // A scene the address named that does not exist: the menu instead.
  if (pw::findResource("scenes/" + scene, {".json"}).empty()) {
    pw::log().warn("no scene " + scene + "; starting with the menu");
    scene = "MainMenu";
  }
  if (!gApp->engine.init(scene)) return 1;
  // A page cannot close its tab: the parents' page offers no Quit.
  pw::EnginePlatform::setKiosk(true);
  gApp->input = std::make_unique<pw::WindowInput>();
  gApp->persisted = pw::durableWrites();
  emscripten_set_main_loop(frame, 0, 0);
  return 0;
}
