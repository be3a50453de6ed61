// Headless micro-benchmarks of the main menu: scene load, one engine step and
// one 1920x1080 software frame, drawn or shown again unchanged; the matching
// and painting games while a finger draws; a painting's save. bench/run.sh
// runs them and prints the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/input.h"
#include "engine/paint_canvas.h"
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

// Word-picture matching: loading the scene (its 137 picture names, three
// boards' worth of slots and lines) and the menu again afterwards.
void RelacionarLoad(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  for (auto _ : state) benchmark::DoNotOptimize(e.loadScene("Game10_Relacionar"));
  e.loadScene("MainMenu");
  e.render();
}

// One frame, step and draw, while a finger holds a line from the first word
// and circles over the sky without reaching a picture: the free end follows
// it every frame. Each repetition is one frame, so the aggregates give the
// median and the p99 of the frames. The last benchmark: the scene stays.
void RelacionarFrameDrawing(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  const float dt = static_cast<float>(pw::kHeadlessStep);
  static int k = -1;
  if (k < 0) {
    e.loadScene("Game10_Relacionar");
    for (int i = 0; i < 64; ++i) e.step(dt);
    e.render();
    pw::input().pointerDown(0, {380, 240});  // the first word slot at 1920x1080
    e.step(dt);
    e.render();
    k = 0;
  }
  for (auto _ : state) {
    const float a = static_cast<float>(k++) * 0.09f;
    pw::input().pointerMove(0, {700 + 250 * std::cos(a), 450 + 100 * std::sin(a)});
    e.step(dt);
    e.render();
  }
}

// The painting game never reads or writes the user's draft or pictures.
void paintFolders() {
  static bool set = false;
  if (set) return;
  set = true;
  setenv("XDG_DATA_HOME", (bench().dir / "data").c_str(), 1);
  setenv("XDG_PICTURES_DIR", (bench().dir / "Pictures").c_str(), 1);
}

// One frame, step and draw, while a finger paints one continuous stroke in
// loops over the page; each repetition is one frame.
void PaintFrameStroke(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  const float dt = static_cast<float>(pw::kHeadlessStep);
  static int k = -1;
  auto at = [](int i) {
    float a = static_cast<float>(i) * 0.05f;
    return pw::Vec2{960 + 600 * std::sin(a), 610 + 320 * std::sin(a * 1.7f)};
  };
  if (k < 0) {
    paintFolders();
    e.loadScene("Game4_Paint");
    for (int i = 0; i < 16; ++i) e.step(dt);
    e.render();
    pw::input().pointerDown(0, at(0));
    e.step(dt);
    e.render();
    k = 1;
  }
  for (auto _ : state) {
    pw::input().pointerMove(0, at(k++));
    e.step(dt);
    e.render();
  }
}

// A 1920x1080 painting of 20 long strokes drawn, encoded and written into the album.
void PaintSave1080(benchmark::State& state) {
  paintFolders();
  pw::Painting p;
  for (int s = 0; s < 20; ++s) {
    pw::Stroke st;
    st.color = {static_cast<float>(s % 3) / 2.f, static_cast<float>(s % 5) / 4.f, 0.6f, 1};
    st.width = 16.f + static_cast<float>(s % 3) * 28.f;
    for (int i = 0; i < 400; ++i) {
      float a = static_cast<float>(i) * 0.03f + static_cast<float>(s);
      st.points.push_back({960 + 800 * std::sin(a), 540 + 450 * std::sin(a * 1.3f + static_cast<float>(s))});
    }
    p.strokes.push_back(std::move(st));
  }
  std::string folder = (bench().dir / "Pictures" / "TinyTrail").string();
  for (auto _ : state) {
    std::string png, path, error;
    if (!pw::encodePaintingPng(p, png, error) || !pw::writePictureUnique(folder, "bench", png, path, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    fs::remove(path);
  }
}

double p99(const std::vector<double>& v) {
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  if (s.empty()) return 0;
  return s[std::min(s.size() - 1, static_cast<size_t>(std::ceil(static_cast<double>(s.size()) * 0.99)) - 1)];
}

}  // namespace

BENCHMARK(MainMenuLoad)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MenuStep)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MenuRender1080)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MenuRender1080Unchanged)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MenuRender1080EmptyCache)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK(RelacionarLoad)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(RelacionarFrameDrawing)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(300)
    ->ComputeStatistics("p99", p99)
    ->ReportAggregatesOnly(true);
BENCHMARK(PaintSave1080)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(PaintFrameStroke)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(300)
    ->ComputeStatistics("p99", p99)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
