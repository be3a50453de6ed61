// The engine the micro-benchmarks share: one for the whole process (scripts
// reach it as a singleton), in folders of its own (HOME, XDG, pictures), so no
// user's settings, paintings or album are read or written. POLLYWICK_BENCH_WINDOW=accelerated or
// =software draws into a 1920x1080 window with that renderer instead (run it
// with a display, vsync off).
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/engine_side.h"
#include "engine/render/render.h"
#include "engine/runner/engine.h"
#include "pollywick/paths.h"
#include "shell/GameHelper.h"

struct BenchEngine {
  pw::OwnFolders own{"pollywick-bench"};
  std::filesystem::path dir = own.root();
  std::unique_ptr<pw::Engine> engine;

  explicit BenchEngine(const char* who) {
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
    eo.settleBackground = false;  // frames while a save runs are measured as a window has them
    engine = std::make_unique<pw::Engine>(eo);
    GameHelper::ResetStatics();
    if (!engine->init()) {
      std::fprintf(stderr, "%s: cannot start the engine\n", who);
      std::exit(1);
    }
  }
  ~BenchEngine() { engine.reset(); }
  BenchEngine(const BenchEngine&) = delete;
  BenchEngine& operator=(const BenchEngine&) = delete;
};

// A benchmark binary's main: --help or -h prints its own usage before Google
// Benchmark's options.
inline int benchMain(int argc, char** argv, const char* usage) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      std::fflush(stdout);
      char help[] = "--help";
      char* only[] = {argv[0], help, nullptr};
      int n = 2;
      benchmark::Initialize(&n, only);  // prints the options and exits
      return 0;
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
