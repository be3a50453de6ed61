// The engine the micro-benchmarks share: one for the whole process (scripts
// reach it as a singleton), with a settings file in a folder of its own so no
// user's settings are read or written. POLLYWICK_BENCH_WINDOW=accelerated or
// =software draws into a 1920x1080 window with that renderer instead (run it
// with a display, vsync off).
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/render.h"
#include "engine/runner/engine.h"
#include "shell/GameHelper.h"

struct BenchEngine {
  std::filesystem::path dir;
  std::unique_ptr<pw::Engine> engine;

  explicit BenchEngine(const char* who) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pollywick-bench-XXXXXX").string();
    if (char* made = mkdtemp(tmpl.data())) dir = made;
    pw::EngineOptions eo;
    const char* window = std::getenv("POLLYWICK_BENCH_WINDOW");
    eo.headless = !window || !*window;
    if (window && std::string(window) == "software") eo.render = pw::RenderMode::Software;
    if (window && std::string(window) == "accelerated") eo.render = pw::RenderMode::Accelerated;
    eo.width = 1920;
    eo.height = 1080;
    eo.seed = 1;
    eo.seeded = true;
    eo.settingsPath = (dir / "settings.ini").string();
    eo.systemLanguage = "en";
    engine = std::make_unique<pw::Engine>(eo);
    GameHelper::ResetStatics();
    if (!engine->init()) {
      std::fprintf(stderr, "%s: cannot start the engine\n", who);
      std::exit(1);
    }
  }
  ~BenchEngine() {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  BenchEngine(const BenchEngine&) = delete;
  BenchEngine& operator=(const BenchEngine&) = delete;
};
