#include "engine/runner/engine.h"

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/audio/audio.h"
#include "engine/core/scheduler.h"
#include "engine/core/tree.h"
#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/platform/engine_side.h"
#include "engine/render/render.h"
#include "engine/runner/world.h"
#include "pollywick/animator.h"
#include "pollywick/background.h"
#include "pollywick/clock.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/particles.h"
#include "pollywick/paths.h"
#include "pollywick/platform.h"
#include "pollywick/random.h"
#include "pollywick/script.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers no library is unloaded: SDL unloads the X11 and GL
// drivers it opened before the leak check runs at exit, and a report on an
// unloaded library has no name that tests/lsan.supp could match.
extern "C" int dlclose(void*) { return 0; }
#endif

namespace pw {

static Engine* gEngine = nullptr;

// SDL finds the CPU's features on first use, without a lock, and threads that
// race there (the first scene's raster workers, the audio device opening) can
// lose one for good: without SSE2 every sound that needs converting fails,
// "No conversion from source format to float available". Asked once here, as
// the program loads, before any thread exists.
[[maybe_unused]] static const bool gCpuFeaturesKnown = SDL_HasSSE2() || true;
constexpr float kReferenceW = 1920, kReferenceH = 1080;

Engine& engine() { return *gEngine; }
bool hasEngine() { return gEngine != nullptr; }

Engine::Engine(EngineOptions opts)
    : opts_(std::move(opts)), root_(std::make_unique<SceneObject>("")), world_(std::make_unique<World>()) {
  gEngine = this;
  setCurrentWorld(world_.get());
  // Process-wide services start clean for every engine, so tests can make many.
  engineTime() = Time{};
  inputDevice().reset();
  EngineLog::clear();
  EngineLog::setVerbose(opts_.verbose);
  EnginePlatform::reset();
  audio().played().clear();
  audio().stopped().clear();
}

Engine::~Engine() {
  unloadScene();
  setCurrentWorld(nullptr);
  settings().flush();
  audio().close();
  renderer_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) {
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
  }
  if (gEngine == this) gEngine = nullptr;
}

// SDL falls back to a driver without a screen when no display can be opened:
// a window there would show nothing to anyone. Asked for by name, it is fine.
static bool displayFound() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked && *asked) return true;
  if (driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
      std::strcmp(driver, "evdev") != 0)
    return true;
  std::string where;
  for (const char* var : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* v = std::getenv(var);
    where += std::string(where.empty() ? "" : ", ") + var +
             (v && *v ? "=" + std::string(v) + " cannot be opened" : " is not set");
  }
  log().error("no display found (" + where + "): the app needs a desktop session; --headless runs without one");
  return false;
}

bool Engine::init(const std::string& firstScene) {
  if (opts_.headless) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  Uint32 flags = opts_.headless ? 0 : (SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
  // The app handles its stop signals itself, the same way in both modes.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(flags) != 0) {
    log().error(std::string("cannot start SDL: ") + SDL_GetError());
    return false;
  }
  sdlStarted_ = true;
  if (!opts_.headless && !displayFound()) return false;
  // The device probe takes a while; the window and renderer need not wait for it.
  if (!opts_.headless || opts_.playSound) audio().openInBackground();
  EngineSettings::open(settings(), opts_.settingsPath.empty() ? Settings::defaultPath() : opts_.settingsPath);
  audio().loadVolumes();
  rng().seed(opts_.seeded ? opts_.seed
                          : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  EnginePlatform::setHeadless(opts_.headless);
  EnginePlatform::setKiosk(opts_.kiosk);
  EnginePlatform::setSystemLanguage(opts_.systemLanguage.empty() ? detectSystemLanguage() : opts_.systemLanguage);
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  if (TTF_Init() != 0) log().error(std::string("cannot start the font library: ") + TTF_GetError());

  renderer_ = std::make_unique<Renderer>();
  if (opts_.textureBudgetMiB > 0) renderer_->setTextureBudget(static_cast<size_t>(opts_.textureBudgetMiB) << 20);
  if (!opts_.headless) renderer_->lookAtGl(opts_.render);
  if (opts_.headless) {
    if (!renderer_->initHeadless(opts_.width, opts_.height)) {
      log().error(std::string("cannot create the headless surface: ") + SDL_GetError());
      return false;
    }
  } else {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    Uint32 wf = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opts_.fullscreen) {
      wf |= SDL_WINDOW_FULLSCREEN_DESKTOP;
      // Without a window manager nothing resizes the window for us: ask for
      // the whole screen from the start.
      SDL_DisplayMode dm;
      if (SDL_GetDesktopDisplayMode(0, &dm) == 0 && dm.w > 0 && dm.h > 0) {
        opts_.width = dm.w;
        opts_.height = dm.h;
      }
    }
    if (!firstScene.empty()) {
      // The first scene loads, and its pictures rasterise on other threads,
      // while the window and its renderer are made.
      screenW_ = opts_.width;
      screenH_ = opts_.height;
      if (!loadScene(firstScene)) return false;
      renderer_->prefetchAhead(*root_);
    }
    // A GL renderer re-creates a window not made for its context: ask for it at once.
    wf |= renderer_->windowFlags(opts_.render);
    // A classroom kiosk keeps the desktop's shortcuts from leaving the app.
    if (opts_.kiosk) SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
    window_ =
        SDL_CreateWindow("Pollywick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opts_.width, opts_.height, wf);
    if (!window_) {
      log().error(std::string("cannot open a window: ") + SDL_GetError());
      return false;
    }
    SDL_SetWindowMinimumSize(window_, 480, 320);
    if (opts_.kiosk) SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
    std::string icon = findResource("images/ui/icon", {".svg"});
    if (SDL_RWops* rw = icon.empty() ? nullptr : SDL_RWFromFile(icon.c_str(), "rb")) {
      if (SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, 128, 128)) {
        SDL_SetWindowIcon(window_, s);
        SDL_FreeSurface(s);
      }
      SDL_RWclose(rw);
    }
    if (!renderer_->init(window_, opts_.render)) return false;
  }
  screenW_ = renderer_->width();
  screenH_ = renderer_->height();

  if (opts_.headless && !opts_.playSound) audio().open(true);
  return true;
}

SceneObject* Engine::find(const std::string& path) const { return root_->find(path); }

Focus& Engine::focus() { return world_->focus; }

void Engine::awakeAndEnable(SceneObject& subtree) {
  std::vector<Script*> all;
  forEachObject(subtree, [&](SceneObject& o) {
    for (auto& s : o.scripts()) all.push_back(s.get());
  });
  for (Script* s : all)
    if (!s->awoken_) {
      s->awoken_ = true;
      s->awake();
    }
  for (Script* s : all)
    if (!s->enabledCalled_ && !s->gameObject().destroyed() && s->gameObject().activeInHierarchy()) {
      s->enabledCalled_ = true;
      s->onEnable();
    }
}

void Engine::unloadScene() {
  // Scripts see their object go: disable hooks run (games unsubscribe there).
  std::vector<Script*> all;
  forEachObject(*root_, [&](SceneObject& o) {
    for (auto& s : o.scripts()) all.push_back(s.get());
  });
  for (Script* s : all)
    if (s->enabledCalled_) {
      s->enabledCalled_ = false;
      s->onDisable();
    }
  buttons_.clear();
  pendingDestroy_.clear();
  // Bodies leave the physics world while their objects still exist; then the
  // objects go, then the rest of the scene's world.
  world_->physics.clear();
  root_ = std::make_unique<SceneObject>("");
  data_ = SceneData{};
  world_ = std::make_unique<World>();
  setCurrentWorld(world_.get());
  engineTime().timeScale = 1;
  inputDevice().setTiltSources({});
  laidOutW_ = laidOutH_ = -1;
}

bool Engine::loadScene(const std::string& name, std::string* error) {
  const auto start = std::chrono::steady_clock::now();
  auto fresh = std::make_unique<SceneObject>("");
  SceneData nd;
  std::string err;
  if (!SceneLoader::load(name, *fresh, nd, err)) {
    log().error(err);
    if (error) *error = err;
    if (onSceneChange) onSceneChange(name, err);
    return false;
  }
  unloadScene();
#ifdef __GLIBC__
  // What the old scene freed, on whichever thread's arena, goes back to the
  // system: otherwise a long session keeps its highest mark for good.
  malloc_trim(0);
#endif
  root_ = std::move(fresh);
  if (renderer_) renderer_->newScene();
  data_ = std::move(nd);
  fixedAccumulator_ = 0;
  relayout();
  awakeAndEnable(*root_);
  loadMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  log().debug("scene " + name + " loaded");
  if (onSceneChange) onSceneChange(name, "");
  return true;
}

SceneObject* Engine::instantiate(const Template* tpl, SceneObject* parent) {
  if (!tpl) {
    log().error("instantiate: no template");
    return nullptr;
  }
  std::string err;
  SceneObject* obj = SceneLoader::build(*tpl, parent ? *parent : *root_, *root_, data_, err);
  if (!obj) {
    log().error(err);
    return nullptr;
  }
  obj->applyLayout();
  awakeAndEnable(*obj);
  return obj;
}

SceneObject* Engine::instantiate(const Template* tpl, SceneObject* parent, Vec3 worldPosition) {
  SceneObject* obj = instantiate(tpl, parent);
  if (obj) obj->setPosition(worldPosition);
  return obj;
}

void Engine::destroy(SceneObject* obj) {
  if (!obj || obj->destroyed()) return;
  SceneTree::markDestroyed(*obj);
  pendingDestroy_.push_back(obj);
}

void Engine::destroyNow(SceneObject* obj) {
  std::vector<SceneObject*> subtree;
  forEachObject(*obj, [&](SceneObject& o) { subtree.push_back(&o); });
  for (SceneObject* o : subtree) {
    for (auto& s : o->scripts()) {
      scheduler().cancelAll(s.get());
      if (s->enabledCalled_) {
        s->enabledCalled_ = false;
        s->onDisable();
      }
    }
    // Everything registered on the object or by its scripts goes with it.
    tweens().stopAll(o);
    tweens().stopOwnedBy(o->id());
    physics().forget(*o);
    buttons_.forget(o->id());
  }
  if (SceneObject* p = obj->parent()) SceneTree::detach(*p, obj);
}

void Engine::resize(int w, int h) {
  if (w <= 0 || h <= 0) return;
  if (renderer_ && opts_.headless) renderer_->resizeHeadless(w, h);
  if (window_) SDL_SetWindowSize(window_, w, h);
  opts_.width = w;
  opts_.height = h;
  screenW_ = w;
  screenH_ = h;
}

void Engine::relayout() {
  canvasScale_ = std::min(screenW_ / kReferenceW, screenH_ / kReferenceH);
  if (canvasScale_ <= 0) canvasScale_ = 1;
  root_->setSize({static_cast<float>(screenW_), static_cast<float>(screenH_)});
  root_->setPivot({0, 0});
  for (size_t i = 0; i < root_->childCount(); ++i) {
    SceneObject* c = root_->child(i);
    if (c->isCanvas) {
      c->setLocalScale({canvasScale_, canvasScale_, 1});
      c->setLocalPosition({0, 0, 0});
      c->setPivot({0, 0});
      c->setSize({screenW_ / canvasScale_, screenH_ / canvasScale_});
      for (size_t k = 0; k < c->childCount(); ++k) c->child(k)->applyLayout();
    } else {
      c->applyLayout();
    }
  }
  laidOutW_ = screenW_;
  laidOutH_ = screenH_;
}

SceneObject* Engine::raycast(Vec2 p) { return Buttons::raycast(*root_, p); }

void Engine::uiEvents() { buttons_.dispatch(*root_, inputDevice().touches()); }

std::vector<Script*> Engine::liveScripts() const {
  std::vector<Script*> live;
  forEachObject(*root_, [&](SceneObject& o) {
    if (o.destroyed() || !o.activeInHierarchy()) return;
    for (auto& s : o.scripts()) live.push_back(s.get());
  });
  return live;
}

void Engine::updateScripts() {
  std::vector<Script*> live = liveScripts();
  for (Script* s : live)
    if (!s->started_ && s->enabledCalled_) {
      s->started_ = true;
      s->start();
    }
  for (Script* s : live)
    if (s->started_ && s->enabledCalled_ && !s->gameObject().destroyed()) s->update();
}

void Engine::applicationPause(bool paused) {
  for (Script* s : liveScripts())
    if (s->started_ && !s->gameObject().destroyed()) s->onApplicationPause(paused);
}

void Engine::step(float dt) {
  Time& tm = engineTime();
  tm.unscaledDeltaTime = dt;
  tm.deltaTime = dt * tm.timeScale;
  tm.time += tm.deltaTime;
  tm.unscaledTime += dt;
  ++tm.frameCount;

  if (window_) {
    renderer_->updateOutputSize();
    screenW_ = renderer_->width();
    screenH_ = renderer_->height();
  }
  inputDevice().setScreenWidth(static_cast<float>(screenW_));
  // Keys become touches before the frame's touch list is made, so a press
  // lands in the frame it came in.
  inputDevice().releaseTapped();
  world_->focus.update(*this, dt);
  inputDevice().beginFrame(dt);
  EnginePlatform::tick(dt);
  audio().update();
  if (screenW_ != laidOutW_ || screenH_ != laidOutH_) relayout();

  uiEvents();

  fixedAccumulator_ += tm.deltaTime;
  int steps = 0;
  while (fixedAccumulator_ + 1e-9 >= tm.fixedDeltaTime && steps < 8) {
    fixedAccumulator_ -= tm.fixedDeltaTime;
    ++steps;
    std::vector<Script*> live;
    forEachObject(*root_, [&](SceneObject& o) {
      if (o.destroyed() || !o.activeInHierarchy()) return;
      for (auto& s : o.scripts()) live.push_back(s.get());
    });
    for (Script* s : live)
      if (s->started_ && s->enabledCalled_ && !s->gameObject().destroyed()) s->fixedUpdate();
    physics().step(*root_, tm.fixedDeltaTime);
  }
  if (steps == 8) fixedAccumulator_ = 0;  // a long stall: drop the backlog

  updateScripts();
  scheduler().tick();
  tweens().update(tm.deltaTime);
  forEachObject(*root_, [&](SceneObject& o) {
    if (o.destroyed() || !o.activeInHierarchy()) return;
    if (o.animator) o.animator->update(o, tm.deltaTime);
    if (o.particles) o.particles->update(o, tm.deltaTime);
  });
  lateFrame();
  if (opts_.headless && opts_.settleBackground) settleBackgroundTasks();
}

void Engine::lateFrame() {
  // Destruction asked for during the frame happens here, never mid-iteration.
  // Only the topmost of a pending family is destroyed: it takes the rest along.
  while (!pendingDestroy_.empty()) {
    std::vector<SceneObject*> batch = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    std::vector<SceneObject*> tops;
    for (SceneObject* o : batch) {
      bool covered = std::find(tops.begin(), tops.end(), o) != tops.end();
      for (SceneObject* p = o->parent(); p && !covered; p = p->parent())
        covered = std::find(batch.begin(), batch.end(), p) != batch.end();
      if (!covered) tops.push_back(o);
    }
    for (SceneObject* o : tops) destroyNow(o);
  }
  settings().flush();
  if (!pendingScene_.empty()) {
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    loadScene(name);
  }
}

void Engine::drawFrame() {
  renderer_->draw(*root_);
  drawRing(world_->focus.ring(*this));
  float left = platform().toastLeft();
  renderer_->drawToast(platform().toastText(), std::min(1.f, left / 0.3f), canvasScale_);
}

bool Engine::render() {
  presented_ = false;
  if (!renderer_) return false;
  const bool changed = renderer_->refresh(*root_);
  // The toast fades over the kept frame, and the frame after it goes shows it gone.
  const bool toast = !platform().toastText().empty() && platform().toastLeft() > 0;
  const Focus::Ring ring = world_->focus.ring(*this);
  if (!changed && !toast && !toastShown_ && !presentAgain_ && ring == ringShown_) return false;
  if (presentAgain_) renderer_->presentAll();
  renderer_->show();
  drawRing(ring);
  ringShown_ = ring;
  float left = platform().toastLeft();
  renderer_->drawToast(platform().toastText(), std::min(1.f, left / 0.3f), canvasScale_);
  renderer_->present();
  toastShown_ = toast;
  presentAgain_ = false;
  presented_ = true;
  return true;
}

double Engine::idleSeconds() const {
  constexpr double kForever = std::numeric_limits<double>::infinity();
  // A changed frame may start more change: one more frame before any wait.
  if (presented_ || !pendingScene_.empty() || !pendingDestroy_.empty()) return 0;
  if (inputDevice().busy() || platform().toastLeft() > 0 || tweens().count() > 0 || physics().anyAwake()) return 0;
  bool moving = false;
  forEachObject(*root_, [&](SceneObject& o) {
    if (moving || o.destroyed() || !o.activeInHierarchy()) return;
    if (o.animator && o.animator->moving()) moving = true;
    if (o.particles && (o.particles->playing() || !o.particles->particles().empty())) moving = true;
    for (auto& s : o.scripts())
      if (s->enabledCalled_ && (!s->started_ || s->type().fixedUpdate)) moving = true;
  });
  if (moving) return 0;
  const double scan = world_->focus.idleFor();
  if (scan <= 0) return 0;
  const Time& tm = gameTime();
  const double due = scheduler().nextDue();
  if (due == kForever) return scan;
  if (due <= tm.time + 1e-6) return 0;
  return std::min(scan, tm.timeScale > 0 ? (due - tm.time) / tm.timeScale : kForever);
}

void Engine::idle(double seconds) {
  if (seconds <= 0) return;
  Time& tm = engineTime();
  tm.time += seconds * tm.timeScale;
  tm.unscaledTime += seconds;
  world_->focus.idle(seconds);
}

// Over the kept frame, as the toast is: the ring moves without a redraw.
void Engine::drawRing(const Focus::Ring& ring) {
  if (ring.shown) renderer_->drawFocusRing(ring.min, ring.max, ring.round, ring.radius, canvasScale_);
}

bool Engine::screenshot(const std::string& path) {
  if (!renderer_) return false;
  drawFrame();
  return renderer_->screenshot(path);
}

}  // namespace pw
