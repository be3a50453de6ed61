// Renderer set-up: the window's renderer (accelerated unless its GL is a
// software rasteriser, else software) or a software renderer on a memory
// surface for headless runs, and their teardown.
#include "engine/render/render.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "pollywick/log.h"

namespace pw {

Renderer::Renderer() = default;
Renderer::~Renderer() { shutdown(); }

static void commonHints() { SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear"); }

// Texture formats that match the output: see-through ones with alpha added
// to the output's own layout, opaque ones in that layout itself.
static void outputFormats(Uint32 output, Uint32& alpha, Uint32& opaque) {
  alpha = opaque = SDL_PIXELFORMAT_ARGB8888;
  if (output == SDL_PIXELFORMAT_RGB888) opaque = SDL_PIXELFORMAT_RGB888;
  if (output == SDL_PIXELFORMAT_BGR888) alpha = SDL_PIXELFORMAT_ABGR8888, opaque = SDL_PIXELFORMAT_BGR888;
  if (output == SDL_PIXELFORMAT_ABGR8888) alpha = opaque = SDL_PIXELFORMAT_ABGR8888;
}

void Renderer::lookAtGl(RenderMode mode) { accel_.lookAtGl(mode); }
uint32_t Renderer::windowFlags(RenderMode mode) { return accel_.windowFlags(mode); }

bool Renderer::init(SDL_Window* window, RenderMode mode) {
  commonHints();
  window_ = window;
  r_ = accel_.create(window, mode);
  if (!r_) {
    // The software frame goes to the window as it is, not through GL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    r_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r_) {
    log().error(std::string("cannot create a renderer: ") + SDL_GetError());
    return false;
  }
  SDL_RendererInfo ri;
  SDL_GetRendererInfo(r_, &ri);
  driver_ = ri.name;
  accelerated_ = (ri.flags & SDL_RENDERER_ACCELERATED) != 0;
  if (!accelerated_)
    outputFormats(SDL_GetWindowPixelFormat(window), alphaFormat_, opaqueFormat_);
  else
    alphaFormat_ = opaqueFormat_ = SDL_PIXELFORMAT_ARGB8888;
  // The software renderer reports vsync yet presents at once.
  vsync_ = accelerated_ && (ri.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  log().debug("renderer: " + driver_ + " (" + choice() + ")");
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  updateOutputSize();
  return true;
}

bool Renderer::initHeadless(int w, int h) {
  commonHints();
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) return false;
  r_ = SDL_CreateSoftwareRenderer(surface_);
  if (!r_) return false;
  driver_ = "software (headless)";
  outputFormats(surface_->format->format, alphaFormat_, opaqueFormat_);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  w_ = w;
  h_ = h;
  return true;
}

void Renderer::resizeHeadless(int w, int h) {
  dropCaches();
  dropTargets();  // they belong to the renderer about to go
  if (r_) SDL_DestroyRenderer(r_);
  if (surface_) SDL_FreeSurface(surface_);
  r_ = nullptr;
  surface_ = nullptr;
  initHeadless(w, h);
}

void Renderer::dropTargets() {
  keptFrame_.drop();
  soft_.drop();
  kept_ = false;
}

void Renderer::updateOutputSize() {
  if (r_ && !surface_) SDL_GetRendererOutputSize(r_, &w_, &h_);
}

void Renderer::shutdown() {
  pictures_.clear();
  dropCaches();
  dropTargets();
  for (auto& [px, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
  if (r_) SDL_DestroyRenderer(r_);
  if (surface_) SDL_FreeSurface(surface_);
  r_ = nullptr;
  surface_ = nullptr;
}

void Renderer::dropCaches() {
  if (ring_) SDL_DestroyTexture(ring_);
  ring_ = nullptr;
  ringKey_.clear();
  cache_.clear();
  keptFrame_.recount();
  soft_.drop();
}

void Renderer::counted(const char* key, SDL_Texture* t) {
  int w = 0, h = 0;
  if (t && SDL_QueryTexture(t, nullptr, nullptr, &w, &h) == 0)
    cache_.hold(key, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  else
    cache_.release(key);
}

void Renderer::present() {
  if (r_ && !surface_) {
    if (presentAll_ || !persistent() || !window_) {
      SDL_RenderPresent(r_);
    } else if (!presentBoxes_.empty()) {
      std::vector<SDL_Rect> rects;
      for (const render::Box& b : presentBoxes_) rects.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
      SDL_RenderFlush(r_);
      SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }
  }
  presentBoxes_.clear();
  presentAll_ = false;
}

}  // namespace pw
