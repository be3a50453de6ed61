// Headless micro-benchmarks: the main menu's scene load, one engine step and
// one 1920x1080 software frame; the spelling game's start from cold caches and
// its frames while a letter is dragged. bench/run.sh runs them and prints the
// medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/input.h"
#include "engine/object.h"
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

// Steady state: every picture is already rasterised at its drawn size.
void MenuRender1080(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  e.render();
  for (auto _ : state) e.render();
}

// What the first frame pays: every SVG rasterised again into an empty cache.
void MenuRender1080EmptyCache(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  for (auto _ : state) {
    state.PauseTiming();
    e.renderer()->dropCaches();
    state.ResumeTiming();
    e.render();
  }
}

// The spelling game as a first visit meets it: the scene, its start (the 137
// spoken words of the language decoded, the first word dealt) and the first
// frame's pictures, with no sound or picture cached.
void SpellingColdStart(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  double load = 0, start = 0, frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    e.loadScene("MainMenu");
    pw::audio().unloadAll();
    e.renderer()->dropCaches();
    state.ResumeTiming();
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(e.loadScene("Game7_Words"));
    auto t1 = Clock::now();
    e.step(static_cast<float>(pw::kHeadlessStep));
    auto t2 = Clock::now();
    e.render();
    auto t3 = Clock::now();
    load += ms(t0, t1);
    start += ms(t1, t2);
    frame += ms(t2, t3);
  }
  // Where the time goes: the scene file, the start (clips and deal), the first frame.
  state.counters["load_ms"] = benchmark::Counter(load, benchmark::Counter::kAvgIterations);
  state.counters["start_ms"] = benchmark::Counter(start, benchmark::Counter::kAvgIterations);
  state.counters["frame_ms"] = benchmark::Counter(frame, benchmark::Counter::kAvgIterations);
}

// One frame (step and 1920x1080 render) while a finger drags a tray letter
// round in a circle over the word; median and p99 of the frames as counters.
void SpellingDragFrame(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  e.loadScene("Game7_Words");
  for (int i = 0; i < 32; ++i) e.step(static_cast<float>(pw::kHeadlessStep));
  pw::SceneObject* letter = e.find("Canvas/Tray")->child(0);
  pw::input().pointerDown(0, letter->position().xy());
  e.step(static_cast<float>(pw::kHeadlessStep));
  e.render();
  std::vector<double> ms;
  int n = 0;
  for (auto _ : state) {
    const float a = static_cast<float>(n++) * 0.05f;
    pw::input().pointerMove(0, {960 + 500 * std::cos(a), 480 + 160 * std::sin(a)});
    auto t0 = std::chrono::steady_clock::now();
    e.step(static_cast<float>(pw::kHeadlessStep));
    e.render();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  pw::input().pointerUp(0, {960, 900});
  e.step(static_cast<float>(pw::kHeadlessStep));
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) {
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, static_cast<size_t>(std::ceil(ms.size() * 0.99)) - 1)];
  }
}

}  // namespace

BENCHMARK(MainMenuLoad)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MenuStep)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MenuRender1080)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MenuRender1080EmptyCache)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

BENCHMARK(SpellingColdStart)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(SpellingDragFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
