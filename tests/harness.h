// Test harness: a headless engine on the virtual clock with its own
// settings file, driven the same way as the command-line runner.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/runner/engine.h"
#include "pollywick/math.h"

namespace pw {
class SceneObject;
}

struct HarnessOptions {
  std::string settingsPath;  // empty: a fresh file in a temporary folder
  std::string systemLanguage = "en";
  int width = 1920, height = 1080;
  uint32_t seed = 1;
  bool kiosk = false;
};

class Harness {
 public:
  explicit Harness(const std::string& scene = "", HarnessOptions o = {});
  ~Harness();

  pw::Engine& engine() { return *engine_; }
  bool load(const std::string& scene);
  // Steps whole frames of 1/64 s until the given game time has passed.
  void advance(double seconds);
  void frame() { advance(1.0 / 64.0); }
  // The same at another fixed frame rate, for what a game counts per frame.
  void advanceAt(double seconds, double framesPerSecond);
  // Scripted input, as in an input file; each returns false if the object is missing.
  bool tap(const std::string& path);
  bool press(const std::string& path);
  bool release(const std::string& path);
  bool call(const std::string& path, const std::string& method, const std::string& arg = "");
  // The screen takes a new size, as a resized or turned window; laid out on the next frame.
  bool resize(int width, int height);
  // A key by its runner name (left, right, up, down, tab, space, enter,
  // escape): pressed and let go over two frames, or held and let go.
  bool key(const std::string& name);
  bool keyDown(const std::string& name);
  bool keyUp(const std::string& name);
  // The focused object's path; empty when nothing has the focus.
  std::string focus();
  // Tab until the focus is on that path, as a child would find it with
  // keys alone; false after a whole round without it.
  bool tabTo(const std::string& path, int most = 80);
  pw::SceneObject* object(const std::string& path);
  nlohmann::json dump();
  // The dumped fields of the first script of that type.
  nlohmann::json fields(const std::string& scriptType);
  double time() const;
  const std::string& settingsPath() const { return settingsPath_; }
  std::filesystem::path tempDir() const { return temp_; }

 private:
  bool act(const std::string& verb, std::vector<std::string> args);
  std::filesystem::path temp_;
  std::string settingsPath_;
  std::unique_ptr<pw::Engine> engine_;
};

// A folder of its own for a test, removed at the end.
std::filesystem::path makeTempDir();
