// Headless micro-benchmarks: the main menu's scene load, one engine step and
// one 1920x1080 software frame, drawn or shown again unchanged; the spelling
// game's start from cold caches and its frames while a letter is dragged;
// connect the dots: its load and a frame while the line follows the finger;
// the matching game's load and frames while a line is drawn; the painting
// game while a finger draws, the frames from a finger's move to the one that
// shows it, frames while a save runs on its thread, and a painting's save;
// 8,000 particles over the menu, and overlays of a few to thousands drawn
// alone, one by one or all together; and the 137 spoken words a scene loads:
// the time until every clip can play and the memory they hold. bench/run.sh runs them and prints the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>

#include "bench/bench_engine.h"
#include "engine/audio/audio.h"
#include "engine/core/tree.h"
#include "engine/input/input.h"
#include "engine/render/internal.h"
#include "engine/render/render.h"
#include "engine/runner/engine.h"
#include "engine/runner/headless.h"
#include "games/drawing/paint/Game4_Paint.h"
#include "pollywick/object.h"
#include "pollywick/paint_canvas.h"
#include "pollywick/particles.h"
#include "shell/GameHelper.h"

namespace {

namespace fs = std::filesystem;

struct Bench : BenchEngine {
  Bench() : BenchEngine("pollywick_bench") {
    if (!engine->loadScene("MainMenu")) {
      std::fputs("pollywick_bench: cannot load MainMenu\n", stderr);
      std::exit(1);
    }
    // Settle the menu's opening animations before steady-state figures.
    for (int i = 0; i < 64; ++i) engine->step(static_cast<float>(pw::kHeadlessStep));
    engine->render();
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
  pw::inputDevice().pointerDown(0, letter->position().xy());
  e.step(static_cast<float>(pw::kHeadlessStep));
  e.render();
  std::vector<double> ms;
  int n = 0;
  for (auto _ : state) {
    const float a = static_cast<float>(n++) * 0.05f;
    pw::inputDevice().pointerMove(0, {960 + 500 * std::cos(a), 480 + 160 * std::sin(a)});
    auto t0 = std::chrono::steady_clock::now();
    e.step(static_cast<float>(pw::kHeadlessStep));
    e.render();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  pw::inputDevice().pointerUp(0, {960, 900});
  e.step(static_cast<float>(pw::kHeadlessStep));
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) {
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, static_cast<size_t>(std::ceil(ms.size() * 0.99)) - 1)];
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
    pw::inputDevice().pointerDown(0, {380, 240});  // the first word slot at 1920x1080
    e.step(dt);
    e.render();
    k = 0;
  }
  for (auto _ : state) {
    const float a = static_cast<float>(k++) * 0.09f;
    pw::inputDevice().pointerMove(0, {700 + 250 * std::cos(a), 450 + 100 * std::sin(a)});
    e.step(dt);
    e.render();
  }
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
    // The matching game's benchmark leaves its finger down: lifted, or the
    // page would never see this finger begin and nothing would be painted.
    pw::inputDevice().pointerUp(0, at(0));
    e.step(dt);
    e.loadScene("Game4_Paint");
    for (int i = 0; i < 16; ++i) e.step(dt);
    e.render();
    pw::inputDevice().pointerDown(0, at(0));
    e.step(dt);
    e.render();
    k = 1;
  }
  for (auto _ : state) {
    pw::inputDevice().pointerMove(0, at(k++));
    e.step(dt);
    e.render();
  }
}

// A 1920x1080 page of 20 long strokes.
pw::Painting twentyStrokes() {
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
  return p;
}

// The painting scene on a page of its own (no draft of an earlier run), with
// its canvas and script.
pw::PaintCanvas* paintScene(pw::Painting page, Game4_Paint** game = nullptr) {
  pw::Engine& e = *bench().engine;
  pw::inputDevice().pointerUp(0, {0, 0});  // a finger an earlier benchmark left down
  e.step(static_cast<float>(pw::kHeadlessStep));
  e.loadScene("Game4_Paint");
  for (int i = 0; i < 16; ++i) e.step(static_cast<float>(pw::kHeadlessStep));
  pw::SceneObject* o = e.root().find("Canvas/Page");
  pw::SceneObject* g = e.root().find("Game");
  if (!o || !o->paint || !g || !g->script<Game4_Paint>()) {
    std::fputs("pollywick_bench: Game4_Paint has no canvas or script\n", stderr);
    std::exit(1);
  }
  o->paint->replace(std::move(page));
  if (game) *game = g->script<Game4_Paint>();
  e.render();
  return o->paint.get();
}

void msCounters(benchmark::State& state, std::vector<double> ms, const char* prefix = "") {
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return;
  state.counters[std::string(prefix) + "median_ms"] = ms[ms.size() / 2];
  state.counters[std::string(prefix) + "p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

// A finger zig-zagging over fresh paper, in screen pixels: rows 40 px apart,
// moves of 30 px, so no move lands on paint already there.
pw::Vec2 zigZag(int i) {
  const int perRow = 44;
  int row = (i / perRow) % 18, k = i % perRow;
  float x = row % 2 ? 1620.f - 30.f * static_cast<float>(k) : 300.f + 30.f * static_cast<float>(k);
  return {x, 960.f - 40.f * static_cast<float>(row)};
}

// From a finger's move to the frame that shows it: after each move, frames
// are stepped and drawn until the screen where the stroke's new part ends
// (halfway to the finger: the curve's last midpoint) is no longer paper.
// Counters: the frames that took (median, max) and the time from the move to
// the end of that frame's draw.
void PaintMoveToFrame(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  const float dt = static_cast<float>(pw::kHeadlessStep);
  paintScene({});
  pw::Renderer& r = *e.renderer();
  const long paper = r.pixelAt(zigZag(1));
  int k = 0;
  pw::inputDevice().pointerDown(0, zigZag(k));
  e.step(dt);
  e.render();
  std::vector<double> ms, frames;
  for (auto _ : state) {
    ++k;
    if (k % (44 * 18) == 0) {  // the page is full: a fresh one, untimed
      state.PauseTiming();
      pw::inputDevice().pointerUp(0, zigZag(k - 1));
      e.step(dt);
      e.root().find("Canvas/Page")->paint->replace({});
      pw::inputDevice().pointerDown(0, zigZag(k));
      e.step(dt);
      e.render();
      state.ResumeTiming();
      continue;
    }
    pw::Vec2 from = zigZag(k - 1), to = zigZag(k), end = (from + to) * 0.5f;
    auto t0 = std::chrono::steady_clock::now();
    pw::inputDevice().pointerMove(0, to);
    int n = 0;
    double took = 0;
    do {
      e.step(dt);
      e.render();
      ++n;
      took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    } while (r.pixelAt(end) == paper && n < 8);
    if (n >= 8) {
      state.SkipWithError("the move never showed");
      break;
    }
    ms.push_back(took);
    frames.push_back(n);
  }
  pw::inputDevice().pointerUp(0, zigZag(k));
  e.step(dt);
  msCounters(state, ms);
  std::sort(frames.begin(), frames.end());
  if (!frames.empty()) {
    state.counters["frames_median"] = frames[frames.size() / 2];
    state.counters["frames_max"] = frames.back();
  }
  e.loadScene("MainMenu");
}

// Frames of the painting game while a finger paints, on a page of 20 long
// strokes: with no save (arg 0), and with the save button touched again each
// time the last save has ended (arg 1), so a 1920x1080 save is drawn, encoded
// and written on its thread through every measured frame, its flash and toast
// drawn as a child sees them; and (arg 2) the save's thread alone, restarted
// as it ends, without the button's flash and toast.
void PaintFramesDuringSave(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  const float dt = static_cast<float>(pw::kHeadlessStep);
  // 1: through the save button, with its flash and toast; 2: the save's thread alone.
  const bool saving = state.range(0) != 0, bare = state.range(0) == 2;
  pw::PictureSave direct;
  const std::string album = (bench().dir / "Pictures" / "TinyTrail").string();
  Game4_Paint* game = nullptr;
  paintScene(twentyStrokes(), &game);
  auto at = [](int i) {
    float a = static_cast<float>(i) * 0.05f;
    return pw::Vec2{960 + 600 * std::sin(a), 610 + 320 * std::sin(a * 1.7f)};
  };
  int k = 0, saves = 0, framesSaving = 0;
  pw::inputDevice().pointerDown(0, at(k));
  e.step(dt);
  e.render();
  std::vector<double> ms;
  for (auto _ : state) {
    if (bare && !direct.running()) {
      direct.start(e.root().find("Canvas/Page")->paint->painting, album, "bench");
      ++saves;
    } else if (saving && !bare && !game->IS_SAVING_PHOTO) {
      game->onClickSave();
      ++saves;
    }
    framesSaving += (bare ? direct.running() : game->IS_SAVING_PHOTO) ? 1 : 0;
    auto t0 = std::chrono::steady_clock::now();
    pw::inputDevice().pointerMove(0, at(++k));
    e.step(dt);
    e.render();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  pw::inputDevice().pointerUp(0, at(k));
  while (game->IS_SAVING_PHOTO) e.step(dt);
  direct.wait();
  msCounters(state, ms);
  // Counters that are always zero break the CSV of the aggregates.
  if (saving) {
    state.counters["saves"] = saves;
    state.counters["frames_saving"] = framesSaving;
  }
  fs::remove_all(bench().dir / "Pictures");
  e.loadScene("MainMenu");
}

// A 1920x1080 painting of 20 long strokes drawn, encoded and written into the album.
void PaintSave1080(benchmark::State& state) {
  pw::Painting p = twentyStrokes();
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

// A page of n strokes as a child paints them: loops of 120 points, 28 px
// wide, here and there over the page, in the palette's colours.
pw::Painting manyStrokes(int n) {
  pw::Painting p;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int s = 0; s < n; ++s) {
    pw::Stroke st;
    st.color = {next(), next(), next(), 1};
    st.width = 28;
    float cx = 100 + 1720 * next(), cy = 100 + 880 * next(), r = 40 + 160 * next(), turn = next() * 6.28f;
    for (int i = 0; i < 120; ++i) {
      float a = turn + static_cast<float>(i) * 0.06f;
      st.points.push_back({cx + r * std::cos(a) * (1 + 0.3f * std::sin(a * 3)), cy + r * 0.7f * std::sin(a)});
    }
    p.strokes.push_back(std::move(st));
  }
  return p;
}

long peakRssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// The undo button on a page of N strokes: from the touch to the end of the
// frame that shows the page without its last stroke. Five undos a run.
void PaintUndo(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  const float dt = static_cast<float>(pw::kHeadlessStep);
  Game4_Paint* game = nullptr;
  paintScene(manyStrokes(static_cast<int>(state.range(0))), &game);
  for (int i = 0; i < 3; ++i) {  // the page as a running game has it
    e.step(dt);
    e.render();
  }
  std::vector<double> ms;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    game->onClickUndo();
    e.step(dt);
    e.render();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  msCounters(state, ms);
  state.counters["peak_rss_mb"] = static_cast<double>(peakRssKb()) / 1024;
  e.loadScene("MainMenu");
}

// Opening the painting game on a kept draft of N strokes: the scene load,
// the start that reads the draft, and the first frame. Also the draft's size
// on disk.
void PaintOpen(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  const float dt = static_cast<float>(pw::kHeadlessStep);
  paintScene(manyStrokes(static_cast<int>(state.range(0))));
  e.loadScene("MainMenu");  // leaving keeps the draft
  std::vector<double> ms;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    e.loadScene("Game4_Paint");
    e.step(dt);
    e.render();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    state.PauseTiming();
    e.loadScene("MainMenu");
    state.ResumeTiming();
  }
  msCounters(state, ms);
  double bytes = 0;
  std::error_code ec;
  for (auto& f : fs::directory_iterator(bench().dir / "data" / "pollywick", ec))
    if (f.path().filename().string().rfind("painting-draft", 0) == 0) bytes += static_cast<double>(f.file_size(ec));
  state.counters["draft_kb"] = bytes / 1024;
  state.counters["peak_rss_mb"] = static_cast<double>(peakRssKb()) / 1024;
  fs::remove_all(bench().dir / "data" / "pollywick");
}

double p99(const std::vector<double>& v) {
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  if (s.empty()) return 0;
  return s[std::min(s.size() - 1, static_cast<size_t>(std::ceil(static_cast<double>(s.size()) * 0.99)) - 1)];
}

// Connect the dots: the scene load, and a frame while the line follows a
// finger that circles over the paper (a move, an engine step, a 1920x1080
// frame), with the median and p99 of single frames as counters.
void DotsLoad(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  for (auto _ : state) benchmark::DoNotOptimize(e.loadScene("Game8_Unir"));
  e.loadScene("MainMenu");
}

void DotsLineFollowsFinger(benchmark::State& state) {
  pw::Engine& e = *bench().engine;
  const float dt = static_cast<float>(pw::kHeadlessStep);
  e.loadScene("Game8_Unir");
  e.step(dt);
  pw::SceneObject* first = e.root().find("Canvas/Cuadro/Puntos/1");
  const pw::Vec2 start = first ? first->position().xy() : pw::Vec2{760, 435};
  pw::inputDevice().pointerDown(0, start);
  e.step(dt);
  e.render();
  std::vector<double> ms;
  int i = 0;
  for (auto _ : state) {
    const float a = static_cast<float>(i++) * 0.05f;
    pw::inputDevice().pointerMove(0, {960 + 260 * std::cos(a), 540 + 260 * std::sin(a)});
    auto t0 = std::chrono::steady_clock::now();
    e.step(dt);
    e.render();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  pw::inputDevice().pointerUp(0, start);
  e.step(dt);
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) {
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  }
  e.loadScene("MainMenu");
}

// N particles in the air over the whole screen, half of them pictures (the
// win layer's stars), half plain confetti strips, that stay there; one
// 1920x1080 frame drawn each time. The menu is under them, or nothing.
void particleFrames(benchmark::State& state, int n, bool menu, pw::Renderer::ParticlePath path) {
  pw::Engine& e = *bench().engine;
  const float dt = static_cast<float>(pw::kHeadlessStep);
  e.loadScene("MainMenu");
  if (!menu)
    for (size_t i = 0; i < e.root().childCount(); ++i) e.root().child(i)->setActive(false);
  auto* o = pw::SceneTree::addChild(e.root(), std::make_unique<pw::SceneObject>("Confetti"));
  o->setLocalPosition({960, 540, 0});
  o->setSize({1920, 1080});
  pw::SceneTree::make(o->particles);
  pw::ParticleOverlay& fx = *o->particles;
  fx.pictures = {"emoji/star", "emoji/glowing_star", "emoji/sparkles"};
  fx.sizeMin = 26;
  fx.sizeMax = 58;
  fx.emitFromTop = false;
  fx.lifetime = 1000;
  fx.maxParticles = n;
  fx.rate = static_cast<float>(n) / dt;
  fx.play();
  e.step(dt);
  fx.stop();
  e.renderer()->setParticlePath(path);
  e.render();
  for (auto _ : state) {
    e.step(dt);
    e.render();
  }
  e.renderer()->setParticlePath(pw::Renderer::ParticlePath::Auto);
  state.counters["particles"] = static_cast<double>(fx.particles().size());
  state.counters["screens_drawn"] = e.renderer()->pixelStats().last;
  e.loadScene("MainMenu");
}

void Particles8000(benchmark::State& state) { particleFrames(state, 8000, true, pw::Renderer::ParticlePath::Auto); }

// With nothing under them, drawn each as a turned copy of its own (path 1) or
// all together on the CPU (path 2): where one beats the other.
void ParticlesAlone(benchmark::State& state) {
  particleFrames(state, static_cast<int>(state.range(0)), false,
                 state.range(1) == 1 ? pw::Renderer::ParticlePath::Each : pw::Renderer::ParticlePath::Together);
}

// A line of /proc/self/status in KiB ("VmRSS:", "VmHWM:").
long statusKb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return 0;
}

// The 137 spoken words of the language with the longest ones (Portuguese), as
// the spelling game loads them; per run: the time the loading call takes (what
// a scene's first frame waits for), the time until every clip is ready to
// play, and the resident memory they add, held and at the peak. Memory is
// taken from the process's first load only: later ones reuse what the
// earlier left free. bench/run.sh runs each in a process of its own.
template <class LoadFn> void loadClips(benchmark::State& state, LoadFn load) {
  bench();
  std::vector<std::string> paths;
  for (int n = 1; n <= 137; ++n) paths.push_back("formes/3/" + std::to_string(n));
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  static bool first = true;
  double call = 0, ready = 0;
  for (auto _ : state) {
    state.PauseTiming();
    pw::audio().unloadAll();
    malloc_trim(0);
    const long before = statusKb("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    state.ResumeTiming();
    auto t0 = Clock::now();
    std::vector<pw::AudioClip*> clips = load(paths);
    auto t1 = Clock::now();
    for (pw::AudioClip* c : clips) benchmark::DoNotOptimize(c->length());
    auto t2 = Clock::now();
    call += ms(t0, t1);
    ready += ms(t0, t2);
    if (first) {
      state.counters["held_mib"] = static_cast<double>(statusKb("VmRSS:") - before) / 1024;
      state.counters["peak_mib"] = static_cast<double>(statusKb("VmHWM:") - before) / 1024;
      first = false;
    }
  }
  using C = benchmark::Counter;
  state.counters["call_ms"] = C(call, C::kAvgIterations);
  state.counters["ready_ms"] = C(ready, C::kAvgIterations);
  pw::audio().unloadAll();
}

void SpeechClipsLoadAll(benchmark::State& state) {
  loadClips(state, [](const std::vector<std::string>& p) { return pw::audio().loadAll(p); });
}

// Each clip on its own, decoded on first use on this thread.
void SpeechClipsOneByOne(benchmark::State& state) {
  loadClips(state, [](const std::vector<std::string>& paths) {
    std::vector<pw::AudioClip*> out;
    for (const std::string& p : paths) out.push_back(pw::audio().load(p));
    return out;
  });
}

// A swaying balloon's picture (300 x 450) turned by a few degrees over a
// screen of pixels: four at a time (arg 1) or one at a time (arg 0), each
// iteration one draw.
void TurnSway(benchmark::State& state) {
  pw::render::Premultiplied src;
  src.w = 300, src.h = 450;
  src.px.resize(static_cast<size_t>(src.w * src.h));
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) {
      const float dx = (static_cast<float>(x) - 150) / 150, dy = (static_cast<float>(y) - 200) / 200;
      const uint32_t a = dx * dx + dy * dy < 1 ? 255 : 0;
      src.px[static_cast<size_t>(y * src.w + x)] = a ? 0xffd04050u : 0;
    }
  std::vector<uint32_t> out(1920 * 1080, 0xff87ceebu);
  const float deg = 3.25f * 3.14159265f / 180, c = std::cos(deg), sn = std::sin(deg);
  auto at = [&](float x, float y) { return pw::Vec2{960 + x * c - y * sn, 540 + x * sn + y * c}; };
  const pw::Vec2 quad[4] = {at(-150, 225), at(150, 225), at(150, -225), at(-150, -225)};
  const bool vector = state.range(0) != 0;
  for (auto _ : state) {
    pw::render::turnInto(src, 0, 0, 1, 1, quad, SDL_Color{255, 255, 255, 255}, out.data() + 1920 * 300 + 790, 1920, 790,
                         300, 340, 480, vector);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["ns_px"] = benchmark::Counter(static_cast<double>(state.iterations()) * 340 * 480,
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(TurnSway)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(0.3);
BENCHMARK(Particles8000)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ParticlesAlone)
    ->ArgsProduct({{1, 4, 20, 80, 400, 8000}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(SpeechClipsLoadAll)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(SpeechClipsOneByOne)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(MainMenuLoad)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MenuStep)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MenuRender1080)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MenuRender1080Unchanged)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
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
BENCHMARK(DotsLoad)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(DotsLineFollowsFinger)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

BENCHMARK(RelacionarLoad)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(RelacionarFrameDrawing)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(300)
    ->ComputeStatistics("p99", p99)
    ->ReportAggregatesOnly(true);
BENCHMARK(PaintMoveToFrame)->Unit(benchmark::kMillisecond)->Iterations(150)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(PaintFramesDuringSave)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(PaintSave1080)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(PaintUndo)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PaintOpen)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PaintFrameStroke)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(300)
    ->ComputeStatistics("p99", p99)
    ->ReportAggregatesOnly(true);
int main(int argc, char** argv) {
  return benchMain(argc, argv,
                   "usage: pollywick_bench [Google Benchmark options]\n"
                   "Headless micro-benchmarks of the engine and the games; bench/run.sh prints their table.\n"
                   "POLLYWICK_BENCH_WINDOW=accelerated or =software draws into a 1920x1080 window instead.\n");
}
