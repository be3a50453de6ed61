// Headless micro-benchmarks of the main menu: scene load, one engine step and
// one 1920x1080 software frame, drawn or shown again unchanged. bench/run.sh
// runs them and prints the medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/render.h"
#include "shell/GameHelper.h"

namespace {

namespace fs = std::filesystem;

// One engine for the whole process (scripts reach it as a singleton), with
// a settings file of its own so no user's settings are read or written.
struct Bench {
  fs::path dir;
  std::unique_ptr<pw::Engine> engine;

  Bench() {
    std::string tmpl = (fs::temp_directory_path() / "pollywick-bench-XXXXXX").string();
    if (char* made = mkdtemp(tmpl.data())) dir = made;
    pw::EngineOptions eo;
    eo.headless = true;
    eo.width = 1920;
    eo.height = 1080;
    eo.seed = 1;
    eo.seeded = true;
    eo.settingsPath = (dir / "settings.ini").string();
    eo.systemLanguage = "en";
    engine = std::make_unique<pw::Engine>(eo);
    GameHelper::ResetStatics();
    if (!engine->init() || !engine->loadScene("MainMenu")) {
      std::fputs("pollywick_bench: cannot start the engine on MainMenu\n", stderr);
      std::exit(1);
    }
    // Settle the menu's opening animations before steady-state figures.
    for (int i = 0; i < 64; ++i) engine->step(static_cast<float>(pw::kHeadlessStep));
    engine->render();
  }
  ~Bench() {
    engine.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Bench& bench() {
  static Bench b;
  return b;
}

void MainMenuLoad(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  for (auto _ : state) benchmark::DoNotOptimize(e.loadScene("MainMenu"));
  e.render();  // leave the picture cache as a running menu has it
}

void MenuStep(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  for (auto _ : state) e.step(static_cast<float>(pw::kHeadlessStep));
}

// Steady state: every picture is already rasterised at its drawn size, and
// the frame is drawn afresh each time, as when something on screen moves.
void MenuRender1080(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  e.render();
  for (auto _ : state) {
    e.renderer()->forgetFrame();
    e.render();
  }
}

// Nothing changed since the last frame: it is shown again, not drawn.
void MenuRender1080Unchanged(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  e.render();
  for (auto _ : state) e.render();
}

// What the first frame pays: every SVG rasterised again into an empty cache.
void MenuRender1080EmptyCache(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  for (auto _ : state) {
    state.PauseTiming();
    e.renderer()->invalidate();
    state.ResumeTiming();
    e.render();
  }
}

}  // namespace

BENCHMARK(MainMenuLoad)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MenuStep)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MenuRender1080)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MenuRender1080Unchanged)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MenuRender1080EmptyCache)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
