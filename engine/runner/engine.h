// The engine: owns the window or headless surface, the scene tree and the
// frame. One frame: input, UI pointer events, fixed physics steps, script
// start and update, timed routines and delayed calls, tweens, animators and
// particles, then deferred destruction and scene changes.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/runner/buttons.h"
#include "engine/runner/focus.h"
#include "engine/scene/scene.h"
#include "pollywick/math.h"

struct SDL_Window;

namespace pw {

class SceneObject;
class Renderer;
class Script;
enum class RenderMode : int;  // engine/render/accelerated.h
struct Template;
struct World;

struct EngineOptions {
  bool headless = true;
  int width = 1920, height = 1080;
  bool fullscreen = false;
  bool kiosk = false;   // full screen, keyboard grabbed, no way out on the parents' page
  RenderMode render{};  // window mode; Auto when zero
  uint32_t seed = 0;
  bool seeded = false;
  std::string settingsPath;    // empty: the XDG default
  std::string systemLanguage;  // empty: from the environment
  bool verbose = false;
  // Headless: a frame ends only once the background work it started has
  // (pollywick/background.h). Benchmarks of that work turn it off.
  bool settleBackground = true;
  // What the renderer may keep of pictures and their copies, in MiB; 0: its default.
  int textureBudgetMiB = 0;
  // Headless: sounds really play, mixed on SDL's dummy device, opened while
  // the first scene loads as a window's is (the soak).
  bool playSound = false;
};

class Engine {
 public:
  explicit Engine(EngineOptions opts);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // SDL, renderer, audio, settings; in a window, the first scene too when
  // named, loaded while the window is made. False with a message on stderr.
  bool init(const std::string& firstScene = {});
  const EngineOptions& options() const { return opts_; }

  // Loads now; on failure the current scene stays and error says why.
  bool loadScene(const std::string& name, std::string* error = nullptr);
  // Scripts ask through pollywick/api.h: the change happens at the end of the frame.
  void requestScene(const std::string& name) { pendingScene_ = name; }
  const std::string& sceneName() const { return data_.name; }
  // How long the last scene that loaded took, in milliseconds.
  double lastLoadMs() const { return loadMs_; }
  const SceneData& sceneData() const { return data_; }
  // Called after each scene change attempt with (name, error or "").
  std::function<void(const std::string&, const std::string&)> onSceneChange;

  SceneObject& root() { return *root_; }
  Focus& focus();
  SceneObject* find(const std::string& path) const;
  SceneObject* instantiate(const Template* tpl, SceneObject* parent);
  SceneObject* instantiate(const Template* tpl, SceneObject* parent, Vec3 worldPosition);
  void destroy(SceneObject* obj);

  void step(float dt);
  // Draws the frame if it changed and presents it; false when the screen
  // already shows it and nothing was drawn or presented.
  bool render();
  // The window lost what it showed (exposed, restored): the next render presents.
  void presentAgain() { presentAgain_ = true; }
  // How long, in real seconds, the screen stays as it is unless input
  // arrives: 0 when the next frame is due at once, infinity when only input
  // can change anything. Asked after render().
  double idleSeconds() const;
  // The loop waited that long without a frame: game time moves on, so timed
  // routines and delayed calls stay on time; physics, asleep meanwhile, is not
  // stepped for it.
  void idle(double seconds);
  // The app goes to the background or comes back: tells every started script.
  void applicationPause(bool paused);
  bool screenshot(const std::string& path);
  Renderer* renderer() { return renderer_.get(); }
  SDL_Window* window() { return window_; }

  Vec2 screenSize() const { return {static_cast<float>(screenW_), static_cast<float>(screenH_)}; }
  float canvasScale() const { return canvasScale_; }
  // Headless, the screen's new size; a window is asked to take it and
  // reports what it got.
  void resize(int w, int h);
  void relayout();
  // The topmost touch target at a screen point, as a touch there would meet it.
  SceneObject* raycast(Vec2 screenPoint);

 private:
  void drawFrame();
  void drawRing(const Focus::Ring& ring);
  void uiEvents();
  void updateScripts();
  // The scripts of active objects, in tree order.
  std::vector<Script*> liveScripts() const;
  void lateFrame();
  void destroyNow(SceneObject* obj);
  void unloadScene();
  void awakeAndEnable(SceneObject& subtree);

  EngineOptions opts_;
  std::unique_ptr<SceneObject> root_;
  SceneData data_;
  std::unique_ptr<Renderer> renderer_;
  SDL_Window* window_ = nullptr;
  bool sdlStarted_ = false;
  int screenW_ = 0, screenH_ = 0;
  int laidOutW_ = -1, laidOutH_ = -1;
  float canvasScale_ = 1;
  double fixedAccumulator_ = 0;
  double loadMs_ = 0;
  bool presented_ = false;  // the last render changed the screen
  bool presentAgain_ = false;
  bool toastShown_ = false;
  Focus::Ring ringShown_;  // the focus ring on screen
  std::string pendingScene_;
  std::vector<SceneObject*> pendingDestroy_;
  std::unique_ptr<World> world_;
  Buttons buttons_;
};

// The running engine, for the app, the headless runner and the script
// interface (pollywick/api.h); scripts never include this header.
Engine& engine();
bool hasEngine();

}  // namespace pw
