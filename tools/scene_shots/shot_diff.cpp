// Compares the screenshots of two builds, pixel by pixel: a picture passes
// when few of its pixels differ by more than a small tolerance in any
// channel (edges resampled a little differently are no change).
//   shot_diff [--tolerance N] [--fraction F] OLD_DIR NEW_DIR
// Writes NEW_DIR/NAME.diff.png, the differing pixels in red, for each picture
// that fails. Exit status: 0 all pass, 1 some differ or are missing, 2 usage.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

SDL_Surface* load(const fs::path& p) {
  SDL_Surface* s = IMG_Load(p.c_str());
  if (!s) return nullptr;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(s);
  return c;
}

struct Result {
  long over = 0, total = 0;
  int worst = 0;
};

Result compare(SDL_Surface* a, SDL_Surface* b, int tolerance, SDL_Surface* diff) {
  Result r;
  r.total = static_cast<long>(a->w) * a->h;
  for (int y = 0; y < a->h; ++y) {
    const Uint8* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
    const Uint8* pb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
    Uint8* pd = static_cast<Uint8*>(diff->pixels) + y * diff->pitch;
    for (int x = 0; x < a->w; ++x) {
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(pa[3 * x + c] - pb[3 * x + c]));
      r.worst = std::max(r.worst, d);
      bool bad = d > tolerance;
      r.over += bad;
      // The new picture, dimmed, with what differs in red.
      for (int c = 0; c < 3; ++c) pd[3 * x + c] = static_cast<Uint8>(pb[3 * x + c] / 3 + 85);
      if (bad) pd[3 * x] = 255, pd[3 * x + 1] = pd[3 * x + 2] = 0;
    }
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int tolerance = 24;
  double fraction = 0.002;
  std::vector<std::string> dirs;
  const char* usage = "usage: shot_diff [--tolerance N] [--fraction F] OLD_DIR NEW_DIR\n";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(usage, stdout);
      return 0;
    } else if (a == "--tolerance" && i + 1 < argc)
      tolerance = std::atoi(argv[++i]);
    else if (a == "--fraction" && i + 1 < argc)
      fraction = std::atof(argv[++i]);
    else
      dirs.push_back(a);
  }
  if (dirs.size() != 2) {
    std::fputs(usage, stderr);
    return 2;
  }
  std::vector<fs::path> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dirs[0], ec))
    if (e.path().extension() == ".png" && e.path().stem().extension() != ".diff") names.push_back(e.path().filename());
  if (ec || names.empty()) {
    std::fprintf(stderr, "shot_diff: no pictures in %s\n", dirs[0].c_str());
    return 1;
  }
  std::sort(names.begin(), names.end());
  int failed = 0;
  for (const fs::path& n : names) {
    fs::path oldP = fs::path(dirs[0]) / n, newP = fs::path(dirs[1]) / n;
    SDL_Surface* a = load(oldP);
    SDL_Surface* b = load(newP);
    if (!a || !b || a->w != b->w || a->h != b->h) {
      std::printf("%-32s %s\n", n.c_str(), !a || !b ? "missing or unreadable" : "sizes differ");
      ++failed;
    } else {
      SDL_Surface* d = SDL_CreateRGBSurfaceWithFormat(0, a->w, a->h, 24, SDL_PIXELFORMAT_RGB24);
      Result r = compare(a, b, tolerance, d);
      double f = static_cast<double>(r.over) / static_cast<double>(r.total);
      bool ok = f <= fraction;
      std::printf("%-32s %s  worst %3d  over %d: %ld px (%.4f %%)\n", n.c_str(), ok ? "same  " : "DIFFER", r.worst,
                  tolerance, r.over, 100 * f);
      if (!ok) {
        ++failed;
        fs::path dp = fs::path(dirs[1]) / (n.stem().string() + ".diff.png");
        IMG_SavePNG(d, dp.c_str());
      }
      SDL_FreeSurface(d);
    }
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
  }
  std::printf("%zu pictures, %d differ\n", names.size(), failed);
  return failed ? 1 : 0;
}
