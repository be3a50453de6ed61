// Pictures as textures: each at the raster size it is drawn at, from the
// picture store's surfaces, kept in the cache; a frame's new pictures are
// asked for before it draws and rasterised together.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/internal.h"
#include "engine/render/render.h"
#include "pollywick/log.h"
#include "pollywick/object.h"

namespace pw {

namespace render {

int bucket(float v) {
  if (v <= 8) return 8;
  int p = static_cast<int>(std::floor(std::log2(v)));
  int step = std::max(1, 1 << std::max(0, p - 3));
  return (static_cast<int>(std::ceil(v)) + step - 1) / step * step;
}

SDL_Color toSdl(Color c) {
  auto ch = [](float v) { return static_cast<Uint8>(std::lround(clamp01(v) * 255.f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

}  // namespace render

float Renderer::pictureAspect(const std::string& name) { return pictures_.info(name).aspect; }
bool Renderer::pictureExists(const std::string& name) { return !pictures_.info(name).file.empty(); }

SDL_Texture* Renderer::picture(const std::string& name, int w, int h, float* aspect) {
  if (aspect) *aspect = pictures_.info(name).aspect;
  return pictureOf(name, w, h).tex;
}

Renderer::Pic Renderer::pictureOf(const std::string& name, int w, int h) {
  render::Raster p;
  if (!r_ || !pictures_.raster(name, w, h, p)) return {};
  if (render::CacheId id = cache_.find(p.key)) return {cache_.texture(id), id};
  if (Pic s = standIn(p.key)) {
    standIn_ = true;
    return s;
  }
  pictures_.rasterise(p);
  return store(p);
}

void Renderer::want(const std::string& name, int w, int h, const SceneObject* obj) {
  render::Raster p;
  if (!pictures_.raster(name, w, h, p)) return;
  cache_.find(p.key);  // used this frame
  pictures_.want(std::move(p), obj ? obj->id() : 0, [this](const std::string& key) { return cache_.has(key); });
}

Renderer::Pic Renderer::standIn(const std::string& key) {
  const std::string was = pictures_.standIn(key);
  if (was.empty()) return {};
  render::CacheId id = cache_.find(was);
  return {cache_.texture(id), id};
}

// A scene's first frame meets all its pictures at once; rasterised one by
// one they would take most of the start-up.
void Renderer::storeRasterised() {
  for (render::Raster& p : pictures_.take()) store(p);
}

void Renderer::prefetchAhead(const SceneObject& root) {
  gatherPictures(root);
  // A scene's first frame shows each picture at its own size.
  pictures_.startBackground(true);
}

Renderer::Pic Renderer::store(render::Raster& p) {
  SDL_Surface* s = p.surface;
  p.surface = nullptr;
  if (!s) {
    log().warnOnce("pic:" + p.file, "cannot rasterise picture " + p.file + ": " + p.error);
    return {};
  }
  // A damaged picture that still parses draws nothing: say so, as for any other.
  if (p.svg && render::isBlank(s))
    log().warnOnce("pic:" + p.file, "picture " + p.file + " draws nothing (no shapes: damaged or cut short?)");
  // Opaque pictures (full-screen backgrounds) skip blending: on a software
  // GL that halves what a large quad costs.
  const size_t bytes = static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4;
  SDL_Texture* t = upload(s, render::isOpaque(s));
  if (!t) return {};
  cache_.room(bytes);
  return {t, cache_.add(p.key, t, bytes)};
}

// Stored as the output is, a texture is copied as it stands each frame
// instead of converted pixel by pixel (the software renderer blits without
// conversion only between matching formats). Opaque ones skip blending.
SDL_Texture* Renderer::upload(SDL_Surface* s, bool opaque) {
  Uint32 want = opaque ? opaqueFormat_ : alphaFormat_;
  if (want && s->format->format != want) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, want, 0);
    if (c) {
      SDL_FreeSurface(s);
      s = c;
    }
  }
  SDL_Texture* t = nullptr;
  if (!accelerated_) {
    // Streaming, so that a turned draw can read its pixels back.
    t = SDL_CreateTexture(r_, s->format->format, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
    if (t && SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch) != 0) {
      SDL_DestroyTexture(t);
      t = nullptr;
    }
  }
  if (!t) t = SDL_CreateTextureFromSurface(r_, s);
  SDL_FreeSurface(s);
  if (t) SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return t;
}

// What no frame used for a while goes, and the oldest past the budget.
void Renderer::evict() {
  soft_.evict();
  cache_.trim();
}

}  // namespace pw
