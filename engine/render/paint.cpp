// Painting canvases: the page lives in a texture of its own resolution; a
// frame draws only the points added since the last one into it, so a long
// stroke costs the same each frame, then shows the page in its rectangle.
#include <SDL.h>

#include <cmath>

#include "engine/render/internal.h"
#include "engine/render/render.h"
#include "pollywick/object.h"
#include "pollywick/paint_canvas.h"

namespace pw {

// Into the page texture, the render target at the time.
void Renderer::drawStamp(const Stroke& s) {
  float aspect = pictureAspect(s.stamp);
  SDL_FRect at = render::stampRect(s, aspect, 1.f);
  SDL_Texture* t = picture(s.stamp, static_cast<int>(std::ceil(at.w)), static_cast<int>(std::ceil(at.h)));
  if (t) SDL_RenderCopyF(r_, t, nullptr, &at);
}

// Into the page texture, the render target at the time; uploaded once for
// each base, so undos after the first one only copy it. The base texture is
// a copy made for the page, and goes with it.
void Renderer::drawBase(render::CacheId page, const PagePixels& px) {
  Page& pg = *cache_.extra<Page>(page);
  if (px.width != pg.w || px.height != pg.h) return;
  const std::string key = "page base:" + std::to_string(page);
  render::CacheId id = cache_.find(key);
  SDL_Texture* base = cache_.texture(id);
  if (!base) {
    base = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, px.width, px.height);
    if (!base) return;
    SDL_SetTextureBlendMode(base, SDL_BLENDMODE_NONE);
    const size_t bytes = static_cast<size_t>(px.width) * static_cast<size_t>(px.height) * 4;
    cache_.room(bytes);
    cache_.add(key, base, bytes, page);
    pg.baseSerial = 0;
  }
  if (pg.baseSerial != px.serial) {
    SDL_UpdateTexture(base, nullptr, px.rgba.data(), px.width * 4);
    pg.baseSerial = px.serial;
  }
  SDL_RenderCopy(r_, base, nullptr, nullptr);
}

void Renderer::drawPaint(const SceneObject& obj) {
  const PaintCanvas& c = *obj.paint;
  const Painting& p = c.painting;
  if (p.width <= 0 || p.height <= 0) return;
  // The page, kept in the cache; one let go is drawn again from the records.
  const std::string key = "page:" + std::to_string(obj.id());
  render::CacheId id = cache_.find(key);
  Page* found = cache_.extra<Page>(id);
  if (!found || found->w != p.width || found->h != p.height) {
    SDL_Texture* tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, p.width, p.height);
    if (!tex) return;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    auto page = std::make_unique<Page>();
    page->w = p.width;
    page->h = p.height;
    const size_t bytes = static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4;
    cache_.room(bytes);
    id = cache_.add(key, tex, bytes, 0, std::move(page));
    found = cache_.extra<Page>(id);
  }
  Page& pg = *found;
  SDL_Texture* const pageTex = cache_.texture(id);
  SDL_Texture* outer = SDL_GetRenderTarget(r_);
  SDL_SetRenderTarget(r_, pageTex);
  size_t from = 0;
  // Records flattened since: the page shows the same, only the records moved.
  if (pg.epoch == c.epoch() && c.flattened() != pg.flattened) {
    size_t gone = std::min<size_t>(c.flattened() - pg.flattened, pg.drawn.size());
    pg.drawn.erase(pg.drawn.begin(), pg.drawn.begin() + static_cast<std::ptrdiff_t>(gone));
  }
  pg.flattened = c.flattened();
  if (pg.epoch != c.epoch() || pg.drawn.size() > p.strokes.size()) {
    // Afresh: the base, then the few records over it.
    SDL_Color paper = render::toSdl(p.paper);
    SDL_SetRenderDrawColor(r_, paper.r, paper.g, paper.b, 255);
    SDL_RenderClear(r_);
    pg.drawn.assign(p.strokes.size(), 0);
    from = render::lastClear(p);
    for (size_t i = 0; i < from; ++i) pg.drawn[i] = p.strokes[i].points.size();
    if (from == 0 && p.base) drawBase(id, *p.base);
    pg.epoch = c.epoch();
  }
  pg.drawn.resize(p.strokes.size(), 0);
  render::Geometry g;
  for (size_t i = from; i < p.strokes.size(); ++i) {
    const Stroke& s = p.strokes[i];
    if (s.clear && pg.drawn[i] == 0) {
      g.draw(r_, nullptr);
      SDL_Color paper = render::toSdl(p.paper);
      SDL_SetRenderDrawColor(r_, paper.r, paper.g, paper.b, 255);
      SDL_RenderClear(r_);
      pg.drawn[i] = 1;
      continue;
    }
    if (pg.drawn[i] >= s.points.size()) continue;
    if (!s.stamp.empty()) {
      g.draw(r_, nullptr);
      drawStamp(s);
      pg.drawn[i] = s.points.size();
      continue;
    }
    render::strokeGeometry(s, pg.drawn[i], 1.f, g);
    pg.drawn[i] = s.points.size();
    if (g.v.size() > 60000) g.draw(r_, nullptr);
  }
  g.draw(r_, nullptr);
  backTo(outer);
  Vec2 w[4], s[4];
  obj.worldCorners(w);
  for (int i = 0; i < 4; ++i) s[i] = toScreen(w[i]);
  render::texturedQuad(r_, drawn_, pageTex, s, 0, 0, 1, 1, SDL_Color{255, 255, 255, 255});
}

}  // namespace pw
