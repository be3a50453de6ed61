// Renderer set-up: the window's renderer (accelerated, else software) or a
// software renderer on a memory surface for headless runs, and their teardown.
#include "engine/render.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "engine/log.h"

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

bool Renderer::init(SDL_Window* window, bool software) {
  commonHints();
  if (!software) r_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r_) {
    if (!software) log().warn(std::string("no accelerated renderer (") + SDL_GetError() + "); using software");
    // The window's own framebuffer, not one that GL uploads each frame: GL
    // would load its drivers (a hundred megabytes) and pass every frame
    // through them.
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
  // The kept frame belongs to the renderer about to go.
  if (target_) SDL_DestroyTexture(target_);
  target_ = nullptr;
  kept_ = false;
  if (r_) SDL_DestroyRenderer(r_);
  if (surface_) SDL_FreeSurface(surface_);
  r_ = nullptr;
  surface_ = nullptr;
  initHeadless(w, h);
}

void Renderer::updateOutputSize() {
  if (r_ && !surface_) SDL_GetRendererOutputSize(r_, &w_, &h_);
}

void Renderer::shutdown() {
  dropCaches();
  if (target_) SDL_DestroyTexture(target_);
  target_ = nullptr;
  kept_ = false;
  for (auto& [px, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
  if (r_) SDL_DestroyRenderer(r_);
  if (surface_) SDL_FreeSurface(surface_);
  r_ = nullptr;
  surface_ = nullptr;
}

void Renderer::dropCaches() {
  for (auto& [k, p] : pics_) SDL_DestroyTexture(p.tex);
  for (auto& [k, p] : texts_) SDL_DestroyTexture(p.tex);
  for (auto& [k, p] : shapes_) SDL_DestroyTexture(p.tex);
  for (auto& [k, a] : atlases_) SDL_DestroyTexture(a.tex);
  atlases_.clear();
  pics_.clear();
  texts_.clear();
  shapes_.clear();
  shapeBytes_ = 0;
  dropPages();
}

void Renderer::present() {
  if (r_ && !surface_) SDL_RenderPresent(r_);
}

}  // namespace pw
