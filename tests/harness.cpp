/*
 * Runs a real engine without a window, so that tests can play scenes step by step. The constructor
 * builds and initialises the engine, and optionally loads a scene; after that, time moves only
 * when a test advances it. Input goes through act(), which hands a scripted action to the runner
 * and turns a refusal into a test failure. Results are read from live objects or from the dumped
 * state.
 */
#include "tests/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/engine_side.h"
#include "engine/runner/headless.h"
#include "pollywick/clock.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/process_state.h"

namespace fs = std::filesystem;

fs::path makeTempDir() {
  // mkdtemp writes the unique name over the six X's, so it needs a string it can modify.
  std::string tmpl = (fs::temp_directory_path() / "pollywick-test-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  return made ? fs::path(made) : fs::temp_directory_path();
}

Harness::Harness(const std::string& scene, HarnessOptions o) : temp_(makeTempDir()) {
  settingsPath_ = o.settingsPath.empty() ? (temp_ / "settings.ini").string() : o.settingsPath;
  pw::EngineOptions eo;
  eo.headless = true;
  eo.width = o.width;
  eo.height = o.height;
  eo.seed = o.seed;
  eo.seeded = true;
  eo.settingsPath = settingsPath_;
  eo.systemLanguage = o.systemLanguage;
  eo.kiosk = o.kiosk;
  // The order matters: statics are reset before init(), so that initialisation starts from clean
  // state and not from the previous test's.
  engine_ = std::make_unique<pw::Engine>(eo);
  // Statics live for the process; each test starts as a fresh app would.
  pw::resetProcessState();
  EXPECT_TRUE(engine_->init());
  if (!scene.empty()) {
    EXPECT_TRUE(load(scene)) << scene;
  }
}

Harness::~Harness() {
  // The engine goes first, while the folder that may hold its settings file still exists.
  engine_.reset();
  // With an error code, a failed removal doesn't throw out of the destructor.
  std::error_code ec;
  fs::remove_all(temp_, ec);
}

bool Harness::load(const std::string& scene) { return engine_->loadScene(scene); }

void Harness::advance(double seconds) {
  // Rounds to whole frames: at 1/64 s a step, 0.25 s is 16 frames.
  long frames = std::lround(seconds / pw::kHeadlessStep);
  for (long i = 0; i < frames; ++i) engine_->step(static_cast<float>(pw::kHeadlessStep));
}

void Harness::advanceAt(double seconds, double framesPerSecond) {
  long frames = std::lround(seconds * framesPerSecond);
  for (long i = 0; i < frames; ++i) engine_->step(static_cast<float>(1.0 / framesPerSecond));
}

bool Harness::act(const std::string& verb, std::vector<std::string> args) {
  pw::ScriptedAction a;
  a.verb = verb;
  a.args = std::move(args);
  std::string err;
  bool ok = pw::applyAction(*engine_, a, err);
  // The failure is recorded here, so callers may ignore the returned value.
  if (!ok) ADD_FAILURE() << err;
  return ok;
}

bool Harness::tap(const std::string& path) {
  bool ok = act("tap", {path});
  advance(2.0 / 64.0);  // the down frame and the up frame
  return ok;
}
bool Harness::key(const std::string& name) {
  bool ok = act("key", {name});
  advance(2.0 / 64.0);  // the down frame and the up frame
  return ok;
}
bool Harness::keyDown(const std::string& name) { return act("key-down", {name}); }
bool Harness::keyUp(const std::string& name) { return act("key-up", {name}); }
std::string Harness::focus() {
  pw::SceneObject* f = engine_->focus().current().get();
  return f ? f->path() : "";
}
bool Harness::tabTo(const std::string& path, int most) {
  // Looks before each press, so no key is sent if the focus is already there.
  for (int i = 0; i < most; ++i) {
    if (focus() == path) return true;
    key("tab");
  }
  return focus() == path;
}
bool Harness::press(const std::string& path) { return act("press", {path}); }
bool Harness::resize(int width, int height) { return act("resize", {std::to_string(width), std::to_string(height)}); }
bool Harness::release(const std::string& path) { return act("release", {path}); }
bool Harness::call(const std::string& path, const std::string& method, const std::string& arg) {
  std::vector<std::string> args{path, method};
  // An empty argument is left out, so the method is called without one.
  if (!arg.empty()) args.push_back(arg);
  return act("call", args);
}

pw::SceneObject* Harness::object(const std::string& path) { return engine_->find(path); }
nlohmann::json Harness::dump() { return pw::dumpState(*engine_); }

nlohmann::json Harness::fields(const std::string& scriptType) {
  nlohmann::json d = dump();
  for (auto& s : d["scripts"])
    if (s["type"] == scriptType) return s["fields"];
  // No script of that type gives JSON null.
  return nullptr;
}

double Harness::time() const { return pw::gameTime().time; }
