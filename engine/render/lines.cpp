// Lines and particles: a polyline as quads with round joints, and the
// particle overlay's strips and pictures over its object's subtree.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/internal.h"
#include "engine/render/render.h"
#include "pollywick/line.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/particles.h"

namespace pw {

using render::Geometry;
using render::texturedQuad;
using render::toSdl;

void Renderer::drawLine(const SceneObject& obj) {
  const LineDrawer& l = *obj.line;
  size_t n = l.points.size();
  if (n == 0 || l.color.a <= 0) return;
  SDL_Color col = toSdl(l.color);
  float hw = l.width / 2;
  Geometry g;
  // A point with z below 0 lies behind the screen, as the games hide a line
  // by moving its points to (0, 0, -10): neither it nor its segments show.
  auto shown = [&](size_t i) { return l.points[i].z >= 0; };
  size_t segs = l.loop ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    if (!shown(i) || !shown((i + 1) % n)) continue;
    g.segment(toScreen(l.points[i].xy()), toScreen(l.points[(i + 1) % n].xy()), hw, col);
  }
  for (size_t i = 0; i < n; ++i)
    if (shown(i)) g.disc(toScreen(l.points[i].xy()), hw, 16, col);
  g.draw(r_, drawn_, nullptr);
}

// A particle picture's raster size: the prefetch walk asks for the same.
int render::particlePixels(const Particle& p, Vec2 scale) { return static_cast<int>(p.size * scale.x); }

// An overlay's pictures at every raster size between its smallest and
// largest particle, packed with a white cell into one texture, so the whole
// overlay is one draw call.
Renderer::Atlas* Renderer::particleAtlas(const std::vector<std::string>& pictures, int smallest, int largest) {
  std::vector<int> sizes;
  for (int v = render::bucket(static_cast<float>(smallest)); v < render::bucket(static_cast<float>(largest));
       v = render::bucket(static_cast<float>(v + 1)))
    sizes.push_back(v);
  sizes.push_back(render::bucket(static_cast<float>(largest)));
  std::string key = "atlas:" + std::to_string(sizes.front()) + "-" + std::to_string(sizes.back());
  for (const std::string& p : pictures) key += "|" + p;
  if (render::CacheId id = cache_.find(key)) return cache_.extra<Atlas>(id);
  std::vector<render::Raster> cells(sizes.size() * pictures.size());
  for (size_t k = 0; k < sizes.size(); ++k)
    for (size_t i = 0; i < pictures.size(); ++i)
      if (!pictures_.raster(pictures[i], sizes[k], sizes[k], cells[k * pictures.size() + i])) return nullptr;
  std::vector<render::Raster*> todo;
  for (render::Raster& p : cells) todo.push_back(&p);
  pictures_.rasteriseAll(todo);
  // Shelves, one a size; two clear pixels between cells keep filtering apart.
  constexpr int kGap = 2, kWhite = 4;
  int w = kWhite + 2 * kGap, h = kWhite + 2 * kGap;
  std::vector<int> shelfY(sizes.size()), shelfH(sizes.size());
  for (size_t k = 0; k < sizes.size(); ++k) {
    int rowW = kGap, rowH = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
      SDL_Surface* c = cells[k * pictures.size() + i].surface;
      if (c) rowW += c->w + kGap, rowH = std::max(rowH, c->h);
    }
    shelfY[k] = h;
    shelfH[k] = rowH;
    h += rowH + kGap;
    w = std::max(w, rowW);
  }
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  auto made = std::make_unique<Atlas>();
  Atlas& a = *made;
  a.sizes = sizes;
  a.cells.resize(cells.size());
  if (sheet) {
    SDL_FillRect(sheet, nullptr, 0);
    SDL_Rect white{kGap, kGap, kWhite, kWhite};
    SDL_FillRect(sheet, &white, 0xffffffffu);
    auto uv = [&](int x0, int y0, int x1, int y1) {
      return Atlas::Cell{static_cast<float>(x0) / static_cast<float>(w), static_cast<float>(y0) / static_cast<float>(h),
                         static_cast<float>(x1) / static_cast<float>(w),
                         static_cast<float>(y1) / static_cast<float>(h)};
    };
    a.white = uv(kGap + 1, kGap + 1, kGap + kWhite - 1, kGap + kWhite - 1);
    for (size_t k = 0; k < sizes.size(); ++k) {
      int x = kGap;
      for (size_t i = 0; i < pictures.size(); ++i) {
        SDL_Surface* c = cells[k * pictures.size() + i].surface;
        if (!c) continue;
        SDL_Rect dst{x, shelfY[k], c->w, c->h};
        SDL_SetSurfaceBlendMode(c, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(c, nullptr, sheet, &dst);
        a.cells[k * pictures.size() + i] = uv(x, shelfY[k], x + c->w, shelfY[k] + c->h);
        x += c->w + kGap;
      }
    }
    a.tex = upload(sheet, false);
  }
  for (render::Raster& p : cells) {
    if (!p.surface) log().warnOnce("pic:" + p.file, "cannot rasterise picture " + p.file + ": " + p.error);
    SDL_FreeSurface(p.surface);
  }
  if (!a.tex) return nullptr;
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  cache_.room(bytes);
  SDL_Texture* tex = a.tex;
  return cache_.extra<Atlas>(cache_.add(key, tex, bytes, 0, std::move(made)));
}

render::ParticleQuad render::particleQuad(const Particle& p, const Affine& world, float outputHeight) {
  ParticleQuad q;
  float fade = 1.f - std::max(0.f, (p.age / p.life - 0.75f) / 0.25f);
  q.color = p.color;
  q.color.a *= fade;
  Vec2 h = p.picture < 0 ? Vec2{p.size / 2, p.size / 4} : Vec2{p.size / 2, p.size / 2};
  float cs = std::cos(p.rot * kDegToRad), sn = std::sin(p.rot * kDegToRad);
  Vec2 local[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
  for (int i = 0; i < 4; ++i) {
    Vec2 r{local[i].x * cs - local[i].y * sn, local[i].x * sn + local[i].y * cs};
    Vec2 w = world.apply(p.pos + r);
    q.corners[i] = {w.x, outputHeight - w.y};
  }
  return q;
}

void Renderer::drawParticles(const SceneObject& obj) {
  const ParticleOverlay& po = *obj.particles;
  if (po.particles().empty()) return;
  if (!accelerated_ && particlePath_ != ParticlePath::Each && soft_.particles(obj)) return;
  Affine m = obj.worldMatrix();
  Vec2 scale = m.scale();
  int smallest = 1 << 30, largest = 0;
  for (const Particle& p : po.particles())
    if (p.picture >= 0) {
      smallest = std::min(smallest, render::particlePixels(p, scale));
      largest = std::max(largest, render::particlePixels(p, scale));
    }
  // The software renderer samples textured triangles unfiltered and draws
  // them no faster than one turned copy each: there, pictures are copies.
  // Strips alone need no atlas (their sizes would start at the sentinel).
  Atlas* atlas = po.pictures.empty() || !accelerated_ || largest == 0
                     ? nullptr
                     : particleAtlas(po.pictures, smallest, std::max(smallest, largest));
  // Strips go over the pictures, as they always have; with an atlas both
  // are one call, the strips from its white cell.
  Geometry g, strips;
  size_t n = po.pictures.size();
  for (const Particle& p : po.particles()) {
    render::ParticleQuad q = render::particleQuad(p, m, static_cast<float>(h_));
    const Vec2* corners = q.corners;
    Color c = q.color;
    const Atlas::Cell* cell = nullptr;
    SDL_Color col = toSdl(c);
    if (p.picture >= 0 && !atlas) {
      if (static_cast<size_t>(p.picture) >= n) continue;
      int px = render::particlePixels(p, scale);
      SDL_Texture* t = picture(po.pictures[static_cast<size_t>(p.picture)], px, px);
      if (t) texturedQuad(r_, drawn_, t, corners, 0, 0, 1, 1, toSdl(Color{1, 1, 1, c.a}));
      continue;
    }
    if (p.picture >= 0) {
      if (static_cast<size_t>(p.picture) >= n) continue;
      int px = render::bucket(static_cast<float>(render::particlePixels(p, scale)));
      size_t k =
          static_cast<size_t>(std::lower_bound(atlas->sizes.begin(), atlas->sizes.end(), px) - atlas->sizes.begin());
      cell = &atlas->cells[std::min(k, atlas->sizes.size() - 1) * n + static_cast<size_t>(p.picture)];
      col = toSdl(Color{1, 1, 1, c.a});
    } else if (atlas) {
      cell = &atlas->white;
    }
    Geometry& into = p.picture >= 0 ? g : strips;
    int base = static_cast<int>(into.v.size());
    // Rows of the picture run down the screen from its top edge (local +y).
    if (cell) {
      into.vertex(corners[0], col, cell->u0, cell->v1);
      into.vertex(corners[1], col, cell->u1, cell->v1);
      into.vertex(corners[2], col, cell->u1, cell->v0);
      into.vertex(corners[3], col, cell->u0, cell->v0);
    } else {
      for (int i = 0; i < 4; ++i) into.vertex(corners[i], col);
    }
    into.tri(base, base + 1, base + 2);
    into.tri(base, base + 2, base + 3);
  }
  if (!atlas) {
    strips.draw(r_, drawn_, nullptr);
    return;
  }
  int base = static_cast<int>(g.v.size());
  g.v.insert(g.v.end(), strips.v.begin(), strips.v.end());
  for (int i : strips.idx) g.idx.push_back(base + i);
  g.draw(r_, drawn_, atlas->tex);
}

}  // namespace pw
