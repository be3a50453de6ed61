// Headless figures of the shape puzzle: its scene load, and whole frames
// (input, step, 1920x1080 software render) while a shape is dragged round
// an oval, on the easy and the hard level, with the median and p99 of the
// single frames as counters, beside the same frames in the menu. bench/shapes.sh prints them beside the window runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/bench_engine.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/runner/engine.h"
#include "engine/runner/headless.h"
#include "games/words/formes/Game12_Formes.h"
#include "pollywick/object.h"
#include "shell/GameHelper.h"

namespace {

namespace fs = std::filesystem;

struct Bench : BenchEngine {
  Bench() : BenchEngine("shapes_bench") {}
  void load() {
    if (!engine->loadScene("Game12_Formes")) {
      std::fputs("shapes_bench: cannot load Game12_Formes\n", stderr);
      std::exit(1);
    }
  }
  void step() { engine->step(static_cast<float>(pw::kHeadlessStep)); }
};

Bench& bench() {
  static Bench b;
  return b;
}

void ShapesLoad(benchmark::State& state) {
  Bench& b = bench();
  GameHelper::DIFICULTAD = 1;
  for (auto _ : state) {
    b.load();
    b.step();  // the start-up and the first deal
  }
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(std::ceil(p / 100 * static_cast<double>(v.size())));
  return v[std::clamp<size_t>(i, 1, v.size()) - 1];
}

// One frame as the app makes it: the finger's move, the step, the draw.
void ShapesDragFrame(benchmark::State& state) {
  Bench& b = bench();
  GameHelper::DIFICULTAD = static_cast<int>(state.range(0));
  b.load();
  for (int i = 0; i < 64; ++i) b.step();  // the pieces have grown into place
  b.engine->render();
  auto* game = b.engine->find("Game")->script<Game12_Formes>();
  const pw::Vec3 start = game->piece(0)->position();
  pw::inputDevice().pointerDown(0, start.xy());
  b.step();
  std::vector<double> ms;
  int s = 0;
  for (auto _ : state) {
    const float a = static_cast<float>(s++) / 20;
    auto t0 = std::chrono::steady_clock::now();
    pw::inputDevice().pointerMove(0, {960 - 600 * std::cos(a), 280 + 70 * std::sin(a)});
    b.step();
    b.engine->render();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  if (game->POS_PIEZA_ACTUAL != 0) state.SkipWithError("the shape was dropped during the drag");
  pw::inputDevice().pointerUp(0, {960, 280});
  b.step();
  if (!ms.empty()) {
    state.counters["median_ms"] = percentile(ms, 50);
    state.counters["p99_ms"] = percentile(ms, 99);
  }
}

// Whole menu frames, drawn afresh each time as a changing frame would be: a
// yardstick for the drag figures on a machine whose load varies.
void MenuFrame(benchmark::State& state) {
  Bench& b = bench();
  if (!b.engine->loadScene("MainMenu")) state.SkipWithError("cannot load MainMenu");
  for (int i = 0; i < 64; ++i) b.step();
  b.engine->render();
  std::vector<double> ms;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    b.step();
    b.engine->renderer()->forgetFrame();
    b.engine->render();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  if (!ms.empty()) {
    state.counters["median_ms"] = percentile(ms, 50);
    state.counters["p99_ms"] = percentile(ms, 99);
  }
}

}  // namespace

BENCHMARK(MenuFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(ShapesLoad)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ShapesDragFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(600);

int main(int argc, char** argv) {
  return benchMain(argc, argv,
                   "usage: pollywick_shapes_bench [Google Benchmark options]\n"
                   "The shape puzzle headless: its load, and frames while a shape is dragged, beside the menu's.\n");
}
