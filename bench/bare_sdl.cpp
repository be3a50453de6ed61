// The floor for start-up: a bare SDL program that opens a window with the
// OpenGL flag and an accelerated renderer, clears it and presents one frame,
// as the app's first frame is presented. Prints the milliseconds from main()
// to that present, the same clock the app's first_frame_ms uses.
//   pollywick_bare_sdl [--fullscreen] [--size WxH]
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  bool fullscreen = false;
  int w = 1920, h = 1080;
  const char* usage =
      "usage: pollywick_bare_sdl [--fullscreen] [--size WxH]\n"
      "Opens a window, presents one frame and prints the milliseconds that took.\n";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      return 0;
    } else if (std::strcmp(argv[i], "--fullscreen") == 0) {
      fullscreen = true;
    } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &w, &h) == 2) {
      ++i;
    } else {
      std::fputs(usage, stderr);
      return 2;
    }
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "pollywick_bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_DisplayMode dm;
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0 && dm.w > 0 && dm.h > 0) {
      w = dm.w;
      h = dm.h;
    }
  }
  SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (!r) {
    std::fprintf(stderr, "pollywick_bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(r, 255, 236, 179, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.1f\n", ms);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
