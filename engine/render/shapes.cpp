// Shapes and pictures: rounded rectangles and circles filled with a feathered
// edge, and a picture placed in its box (fit, fill, tiling, shadow).
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/internal.h"
#include "engine/render/render.h"
#include "pollywick/object.h"
#include "pollywick/ui.h"

namespace pw {

using render::Geometry;
using render::texturedQuad;
using render::toSdl;

namespace {

using render::ShapeLook;

// Coverage of a pixel whose centre is (x, y) from the shape's centre: a
// signed distance in pixels, feathered over one pixel for a smooth border.
float coverage(const ShapeLook& k, float x, float y) {
  float hx = k.w / 2, hy = k.h / 2, sd;
  if (k.ellipse) {
    float nx = x / std::max(0.01f, hx), ny = y / std::max(0.01f, hy);
    float len = std::sqrt(nx * nx + ny * ny);
    if (len < 1e-4f) return 1;
    float grad = std::sqrt(nx * nx / (hx * hx) + ny * ny / (hy * hy)) / len;
    sd = (len - 1) / std::max(1e-6f, grad);
  } else {
    float r = std::clamp(k.r, 0.f, std::min(hx, hy));
    if (r <= 0.5f) r = 0;
    float dx = std::fabs(x) - (hx - r), dy = std::fabs(y) - (hy - r);
    float ox = std::max(dx, 0.f), oy = std::max(dy, 0.f);
    sd = std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.f) - r;
  }
  return std::clamp(0.5f - sd, 0.f, 1.f);
}

}  // namespace

// One pixel of margin round the shape and its shadow holds the feather.
constexpr float kShapeMargin = 1;

render::ShapeLook::Frame render::ShapeLook::frame() const {
  Frame f;
  f.left = kShapeMargin + std::max(0.f, -sx);
  f.top = kShapeMargin + std::max(0.f, -sy);
  f.tw = static_cast<int>(std::ceil(f.left + w + std::max(0.f, sx) + kShapeMargin));
  f.th = static_cast<int>(std::ceil(f.top + h + std::max(0.f, sy) + kShapeMargin));
  return f;
}

std::string render::ShapeLook::key() const {
  char b[160];
  std::snprintf(b, sizeof b, "%c%g,%g,%g|%02x%02x%02x%02x|%g,%g|%02x%02x%02x%02x", ellipse ? 'o' : 'r', w, h, r, fill.r,
                fill.g, fill.b, fill.a, sx, sy, shadow.r, shadow.g, shadow.b, shadow.a);
  return b;
}

// The shape over its shadow, composited as two blended draws would be.
SDL_Surface* render::rasteriseShape(const ShapeLook& k) {
  ShapeLook::Frame f = k.frame();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, f.tw, f.th, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  bool shadow = k.shadow.a > 0;
  float cx = f.left + k.w / 2 + (-0.5), cy = f.top + k.h / 2 + (-0.5);
  float fa = k.fill.a / 255.f, sa = k.shadow.a / 255.f;
  // Where the fill covers a pixel whole, over no shadow or opaque, the sum
  // below comes to the fill itself. The shape is convex, so in each row those
  // pixels make one run: found from both ends, it is filled without a look at
  // each pixel.
  const bool plain = fa >= 1 || (!shadow && fa > 0);
  const Uint32 solid =
      static_cast<Uint32>(std::lround(fa * 255)) << 24 | Uint32{k.fill.r} << 16 | Uint32{k.fill.g} << 8 | k.fill.b;
  for (int y = 0; y < f.th; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    float py = static_cast<float>(y) + 0.5f;
    // Writes the pixel, unless the fill covers it whole (false).
    auto edge = [&](int x) {
      float px = static_cast<float>(x) + 0.5f;
      float cf = coverage(k, px - cx, py - cy), af = cf * fa;
      if (cf >= 1 && plain) return false;
      float as = shadow ? coverage(k, px - cx - k.sx, py - cy - k.sy) * sa : 0;
      float a = af + as * (1 - af);
      if (a <= 0) {
        row[x] = 0;
        return true;
      }
      auto ch = [&](Uint8 fc, Uint8 sc) {
        return static_cast<Uint32>(std::lround((fc * af + sc * as * (1 - af)) / a));
      };
      row[x] = static_cast<Uint32>(std::lround(a * 255)) << 24 | ch(k.fill.r, k.shadow.r) << 16 |
               ch(k.fill.g, k.shadow.g) << 8 | ch(k.fill.b, k.shadow.b);
      return true;
    };
    int x0 = 0, x1 = f.tw - 1;
    while (x0 < f.tw && edge(x0)) ++x0;
    while (x1 > x0 && edge(x1)) --x1;
    for (int x = x0; x <= x1; ++x) row[x] = solid;
  }
  return s;
}

// Every textured quad here is a rectangle on screen (rotation and scale, no
// skew), so it goes through RenderCopyEx: faster than geometry, and SDL 2.26's
// software renderer draws one triangle of a textured quad with the wrong
// mapping.
void render::texturedQuad(SDL_Renderer* r, DrawnPixels& d, SDL_Texture* t, const Vec2 s[4], float u0, float v0,
                          float u1, float v1, SDL_Color col) {
  int tw = 0, th = 0;
  if (SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return;
  Vec2 e1 = s[1] - s[0], e2 = s[3] - s[0];
  float w = e1.length(), h = e2.length();
  if (w < 0.01f || h < 0.01f) return;
  Vec2 c = (s[0] + s[2]) * 0.5f;
  double angle = std::atan2(e1.y, e1.x) / kDegToRad;
  bool mirrored = e1.x * e2.y - e1.y * e2.x > 0;
  SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
               std::max(1, static_cast<int>(std::lround((u1 - u0) * tw))),
               std::max(1, static_cast<int>(std::lround((v1 - v0) * th)))};
  SDL_FRect dst{c.x - w / 2, c.y - h / 2, w, h};
  SDL_SetTextureColorMod(t, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(t, col.a);
  render::SeeThrough blend(t, col.a);
  SDL_RenderCopyExF(r, t, &src, &dst, angle, nullptr, mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
  float x0 = std::min({s[0].x, s[1].x, s[2].x, s[3].x}), x1 = std::max({s[0].x, s[1].x, s[2].x, s[3].x});
  float y0 = std::min({s[0].y, s[1].y, s[2].y, s[3].y}), y1 = std::max({s[0].y, s[1].y, s[2].y, s[3].y});
  d.add(x0, y0, x1, y1, static_cast<double>(w) * h);
}

// A tile of a tiled picture: the rectangle split by the tiling when
// stretched; otherwise tiling.x across, each tile in the picture's own
// proportions, so a tall screen gets more rows instead of tall tiles.
static Vec2 tileOf(const Image& img, Vec2 box, float aspect) {
  float across = box.x / std::max(0.01f, img.tiling.x);
  if (img.fit == Fit::Stretch || aspect <= 0) return {across, box.y / std::max(0.01f, img.tiling.y)};
  return {across, std::max(1.f, across / aspect)};
}

// Shared by drawing and by the prefetch walk, so both ask for the same size.
Renderer::Placement Renderer::place(const SceneObject& obj, const Image& img, const Affine& world) {
  Placement pl;
  Vec2 size = obj.size();
  pl.mn = size * obj.pivot() * -1.f;
  pl.mx = pl.mn + size;
  Vec2& mn = pl.mn;
  Vec2& mx = pl.mx;
  float aspect = pictureAspect(img.picture);
  Vec2 w = mx - mn;
  if (img.tiled) {
    // Tiles fill the rectangle whatever the fit; see tileOf.
  } else if (img.fit == Fit::Contain && w.y > 0 && w.x > 0) {
    float boxAspect = w.x / w.y;
    Vec2 c = (mn + mx) * 0.5f;
    Vec2 h = boxAspect > aspect ? Vec2{w.y * aspect / 2, w.y / 2} : Vec2{w.x / 2, w.x / aspect / 2};
    mn = c - h;
    mx = c + h;
  } else if (img.fit == Fit::Cover && w.y > 0 && w.x > 0) {
    float boxAspect = w.x / w.y;
    if (boxAspect > aspect) {
      float vis = aspect / boxAspect;  // fraction of the picture's height shown
      pl.v0 = (1 - vis) / 2;
      pl.v1 = 1 - pl.v0;
    } else {
      float vis = boxAspect / aspect;
      pl.u0 = (1 - vis) / 2;
      pl.u1 = 1 - pl.u0;
    }
  }
  Vec2 px = (mx - mn) * world.scale();
  if (img.tiled) {
    Vec2 t = tileOf(img, w, aspect);
    px = Vec2{px.x * t.x / std::max(0.01f, w.x), px.y * t.y / std::max(0.01f, w.y)};
  } else if (img.fit == Fit::Cover)
    px = Vec2{px.x / std::max(0.01f, pl.u1 - pl.u0), px.y / std::max(0.01f, pl.v1 - pl.v0)};
  pl.w = static_cast<int>(std::fabs(px.x));
  pl.h = static_cast<int>(std::fabs(px.y));
  return pl;
}

// Unturned, the tiles' edges fall on whole pixels, each rounded once: tiles
// meet without a seam, and the same edges draw the same pixels wherever the
// offset lies between them.
bool Renderer::tileEdges(const SceneObject& obj, const Image& img, const Affine& m, render::TileEdges& e) {
  if (std::fabs(m.b) > 1e-6f || std::fabs(m.c) > 1e-6f || m.a <= 0 || m.d <= 0) return false;
  const Placement pl = place(obj, img, m);
  const Vec2 tile = tileOf(img, pl.mx - pl.mn, pictureAspect(img.picture));
  if (tile.x <= 0 || tile.y <= 0) return false;
  auto sx = [&](float x) { return static_cast<int>(std::lround(toScreen(m.apply({x, pl.mn.y})).x)); };
  auto sy = [&](float y) { return static_cast<int>(std::lround(toScreen(m.apply({pl.mn.x, y})).y)); };
  // The first edge rounded, the others whole tiles from it: the tiles keep
  // their widths wherever the offset puts them.
  const float across = tile.x * m.a, down = tile.y * m.d;
  e.tw = static_cast<int>(std::lround(across));
  e.th = static_cast<int>(std::lround(down));
  e.xs.clear();
  e.ys.clear();
  const float tx = pl.mn.x - (img.textureOffset.x - std::floor(img.textureOffset.x)) * tile.x;
  const int x0 = sx(tx);
  for (int k = 0;; ++k) {
    e.xs.push_back(x0 + static_cast<int>(std::lround(static_cast<float>(k) * across)));
    if (tx + static_cast<float>(k) * tile.x >= pl.mx.x) break;
  }
  const float ty = pl.mn.y - (img.textureOffset.y - std::floor(img.textureOffset.y)) * tile.y;
  const int y0 = sy(ty);
  for (int k = 0;; ++k) {
    e.ys.push_back(y0 - static_cast<int>(std::lround(static_cast<float>(k) * down)));
    if (ty + static_cast<float>(k) * tile.y >= pl.mx.y) break;
  }
  e.clip = {sx(pl.mn.x), sy(pl.mx.y), sx(pl.mx.x), sy(pl.mn.y)};
  return true;
}

// Shapes that change size (a squash, a bar that fills) make a texture each
// frame: the cache keeps the recent ones within its budget.
// Kept once its look has held for two frames (a see-through one's alpha
// held, it has); a shape in a tween, at a new size each frame, is drawn from
// a texture made for that draw alone.
SDL_Texture* Renderer::shapeTexture(const ShapeLook& k, bool alphaHeld,
                                    std::unique_ptr<SDL_Texture, TextureDeleter>& once) {
  const std::string key = "shape:" + k.key();
  if (render::CacheId id = cache_.find(key)) return cache_.texture(id);
  const bool keep = cache_.held(key) || alphaHeld;
  SDL_Surface* s = render::rasteriseShape(k);
  if (!s) return nullptr;
  const size_t bytes = static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4;
  SDL_Texture* t = upload(s, false);
  if (!t) return nullptr;
  if (!keep) {
    once.reset(t);
    return t;
  }
  cache_.room(bytes);
  cache_.add(key, t, bytes);
  return t;
}

// A rounded rectangle or ellipse filling mn..mx of the object, with a shadow
// of the given colour at the offset (none when clear), from a texture made
// once for its look. A see-through colour is drawn with its alpha as the
// texture's, so a fade reuses one texture.
void Renderer::TextureDeleter::operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }

void Renderer::drawShape(const SceneObject& obj, const Image& img, Vec2 mn, Vec2 mx, Color fill, Vec2 shadowOff,
                         Color shadow) {
  Affine m = obj.worldMatrix();
  Vec2 sc = m.scale();
  if (sc.x < 1e-4f || sc.y < 1e-4f) return;
  auto quarter = [](float v) { return std::round(v * 4) / 4; };
  render::ShapeLook k;
  k.ellipse = img.shape == Shape::Circle;
  k.w = quarter((mx.x - mn.x) * sc.x);
  k.h = quarter((mx.y - mn.y) * sc.y);
  if (k.w < 0.25f || k.h < 0.25f) return;
  k.r = k.ellipse ? 0 : quarter(img.cornerRadius * std::min(sc.x, sc.y));
  SDL_Color col = toSdl(fill);
  Uint8 alpha = col.a;
  col.a = 255;
  k.fill = col;
  if (shadow.a > 0.001f && shadowOff != Vec2{}) {
    k.sx = quarter(shadowOff.x * sc.x);
    k.sy = quarter(-shadowOff.y * sc.y);
    k.shadow = toSdl(shadow);
  }
  if (alpha == 0 && k.shadow.a == 0) return;
  // A plain rectangle on whole pixels, unturned, is a fill: no texture at all.
  Vec2 p0 = toScreen(m.apply(mn)), p1 = toScreen(m.apply(mx));
  auto whole = [](float v) { return std::fabs(v - std::round(v)) < 0.01f; };
  if (!k.ellipse && k.r <= 0.5f && k.shadow.a == 0 && std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f && whole(p0.x) &&
      whole(p0.y) && whole(p1.x) && whole(p1.y)) {
    SDL_FRect rc{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
    SDL_SetRenderDrawBlendMode(r_, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, col.r, col.g, col.b, alpha);
    SDL_RenderFillRectF(r_, &rc);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    drawn_.add(rc.x, rc.y, rc.x + rc.w, rc.y + rc.h, static_cast<double>(rc.w) * rc.h);
    return;
  }
  // The software renderer blends a texture drawn see-through pixel by pixel
  // in plain C, several times slower than an opaque one with its own alpha:
  // a shape that keeps its alpha (a panel) has it in its texture from its
  // second frame on; a fading one, at a new alpha each frame, never.
  SDL_Texture* t = nullptr;
  std::unique_ptr<SDL_Texture, TextureDeleter> once;
  if (alpha < 255 && k.shadow.a == 0 && !accelerated_) {
    render::ShapeLook own = k;
    own.fill.a = alpha;
    if (cache_.held("alpha:" + own.key()) || cache_.has("shape:" + own.key())) {
      t = shapeTexture(own, true, once);
      if (t) alpha = 255;
    }
  }
  if (!t) t = shapeTexture(k, false, once);
  if (!t) return;
  // The texture's corners in the object's units: its rows run downward.
  render::ShapeLook::Frame f = k.frame();
  float x0 = mn.x - f.left / sc.x, x1 = x0 + static_cast<float>(f.tw) / sc.x;
  float y1 = mx.y + f.top / sc.y, y0 = y1 - static_cast<float>(f.th) / sc.y;
  Vec2 s[4] = {toScreen(m.apply({x0, y0})), toScreen(m.apply({x1, y0})), toScreen(m.apply({x1, y1})),
               toScreen(m.apply({x0, y1}))};
  texturedQuad(r_, drawn_, t, s, 0, 0, 1, 1, SDL_Color{255, 255, 255, alpha});
}

void Renderer::drawImage(const SceneObject& obj, const Image& img) {
  if (img.color.a <= 0.001f) return;
  Affine m = obj.worldMatrix();
  auto screen = [&](Vec2 local) { return toScreen(m.apply(local)); };

  if (img.shape != Shape::Picture) {
    Vec2 size = obj.size();
    Vec2 mn = size * obj.pivot() * -1.f, mx = mn + size;
    if (img.fillMethod == FillMethod::Horizontal && img.fillAmount < 1) {
      // The shadow stays whole under a bar that fills.
      if (img.shadowOffset != Vec2{}) {
        Color sc = img.shadowColor;
        sc.a *= img.color.a;
        drawShape(obj, img, mn + img.shadowOffset, mx + img.shadowOffset, sc, {}, {});
      }
      float w = (mx.x - mn.x) * clamp01(img.fillAmount);
      if (w > 0.5f) drawShape(obj, img, mn, {mn.x + w, mx.y}, img.color, {}, {});
      return;
    }
    Color sc = img.shadowColor;
    if (img.shadowOffset == Vec2{}) sc.a = 0;
    if (img.color.a < 0.999f && sc.a > 0) {
      // See-through over its shadow: the shadow shows through, as two draws.
      sc.a *= img.color.a;
      drawShape(obj, img, mn + img.shadowOffset, mx + img.shadowOffset, sc, {}, {});
      sc.a = 0;
    }
    drawShape(obj, img, mn, mx, img.color, img.shadowOffset, sc);
    return;
  }

  if (img.picture.empty()) return;
  Placement pl = place(obj, img, m);
  Vec2 mn = pl.mn, mx = pl.mx;
  float u0 = pl.u0, v0 = pl.v0, u1 = pl.u1, v1 = pl.v1;
  Pic tex = pictureOf(img.picture, pl.w, pl.h);
  if (!tex) return;
  SDL_Color col = toSdl(img.color);

  if (img.shadowOffset != Vec2{}) {
    Color sc = img.shadowColor;
    sc.a *= img.color.a;
    SDL_Color scol = toSdl(sc);
    scol.r = scol.g = scol.b = 0;
    Vec2 s[4] = {screen(mn + img.shadowOffset), screen(Vec2{mx.x, mn.y} + img.shadowOffset),
                 screen(mx + img.shadowOffset), screen(Vec2{mn.x, mx.y} + img.shadowOffset)};
    pictureQuad(tex, s, u0, v0, u1, v1, scol);
  }

  render::TileEdges e;
  if (img.tiled && tileEdges(obj, img, m, e)) {
    // Each tile a part of one texture scaled once to the tile's size, copied
    // pixel for pixel, where the software renderer would scale every tile.
    SDL_Texture* whole = nullptr;
    int tw = 0, th = 0;
    if (!accelerated_) {
      tw = e.tw;
      th = e.th;
      int w = 0, h = 0;
      if (tw > 0 && th > 0 && SDL_QueryTexture(tex.tex, nullptr, nullptr, &w, &h) == 0)
        whole = w == tw && h == th ? tex.tex : soft_.fitted(tex, SDL_Rect{0, 0, w, h}, tw, th);
    }
    for (size_t j = 0; j + 1 < e.ys.size(); ++j)
      for (size_t i = 0; i + 1 < e.xs.size(); ++i) {
        const render::Box t{e.xs[i], e.ys[j + 1], e.xs[i + 1], e.ys[j]};
        const render::Box c{std::max(t.x0, e.clip.x0), std::max(t.y0, e.clip.y0), std::min(t.x1, e.clip.x1),
                            std::min(t.y1, e.clip.y1)};
        if (c.empty() || t.empty()) continue;
        const SDL_Rect to{c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0};
        if (whole && t.x1 - t.x0 == tw && t.y1 - t.y0 == th) {
          const SDL_Rect from{c.x0 - t.x0, c.y0 - t.y0, to.w, to.h};
          SDL_SetTextureColorMod(whole, col.r, col.g, col.b);
          SDL_SetTextureAlphaMod(whole, col.a);
          render::SeeThrough blend(whole, col.a);
          SDL_RenderCopy(r_, whole, &from, &to);
          drawn_.add(static_cast<float>(c.x0), static_cast<float>(c.y0), static_cast<float>(c.x1),
                     static_cast<float>(c.y1), static_cast<double>(to.w) * to.h);
          continue;
        }
        const float fw = static_cast<float>(t.x1 - t.x0), fh = static_cast<float>(t.y1 - t.y0);
        const Vec2 s[4] = {{static_cast<float>(c.x0), static_cast<float>(c.y1)},
                           {static_cast<float>(c.x1), static_cast<float>(c.y1)},
                           {static_cast<float>(c.x1), static_cast<float>(c.y0)},
                           {static_cast<float>(c.x0), static_cast<float>(c.y0)}};
        texturedQuad(r_, drawn_, tex.tex, s, static_cast<float>(c.x0 - t.x0) / fw, static_cast<float>(c.y0 - t.y0) / fh,
                     static_cast<float>(c.x1 - t.x0) / fw, static_cast<float>(c.y1 - t.y0) / fh, col);
      }
    return;
  }
  if (img.tiled) {
    // Turned: tiles of the rectangle's size / tiling, shifted by the texture offset.
    Vec2 tile = tileOf(img, mx - mn, pictureAspect(img.picture));
    float ox = img.textureOffset.x - std::floor(img.textureOffset.x);
    float oy = img.textureOffset.y - std::floor(img.textureOffset.y);
    for (float ty = mn.y - oy * tile.y; ty < mx.y; ty += tile.y)
      for (float tx = mn.x - ox * tile.x; tx < mx.x; tx += tile.x) {
        // Clip each tile to the rectangle through its texture coordinates.
        float x0 = std::max(tx, mn.x), x1 = std::min(tx + tile.x, mx.x);
        float y0 = std::max(ty, mn.y), y1 = std::min(ty + tile.y, mx.y);
        if (x1 <= x0 || y1 <= y0) continue;
        float tu0 = (x0 - tx) / tile.x, tu1 = (x1 - tx) / tile.x;
        float tv1 = 1 - (y0 - ty) / tile.y, tv0 = 1 - (y1 - ty) / tile.y;
        Vec2 s[4] = {screen({x0, y0}), screen({x1, y0}), screen({x1, y1}), screen({x0, y1})};
        texturedQuad(r_, drawn_, tex.tex, s, tu0, tv0, tu1, tv1, col);
      }
    return;
  }

  float fill = clamp01(img.fillAmount);
  switch (img.fillMethod) {
    case FillMethod::None: break;
    case FillMethod::Horizontal:
      if (fill <= 0) return;
      u1 = u0 + (u1 - u0) * fill;
      mx.x = mn.x + (mx.x - mn.x) * fill;
      break;
    case FillMethod::Vertical:
      if (fill <= 0) return;
      v0 = v1 - (v1 - v0) * fill;
      mx.y = mn.y + (mx.y - mn.y) * fill;
      break;
    case FillMethod::Radial360: {
      if (fill <= 0) return;
      // A fan from the centre, starting at twelve o'clock.
      Geometry g;
      Vec2 c = (mn + mx) * 0.5f, h = (mx - mn) * 0.5f;
      auto uvOf = [&](Vec2 p) {
        return Vec2{u0 + (u1 - u0) * (p.x - mn.x) / (mx.x - mn.x), v0 + (v1 - v0) * (1 - (p.y - mn.y) / (mx.y - mn.y))};
      };
      auto add = [&](Vec2 p) {
        Vec2 uv = uvOf(p);
        g.vertex(screen(p), col, uv.x, uv.y);
      };
      add(c);
      int steps = std::max(2, static_cast<int>(std::ceil(96 * fill)));
      for (int i = 0; i <= steps; ++i) {
        float a = (90.f + (img.fillClockwise ? -1.f : 1.f) * 360.f * fill * i / steps) * kDegToRad;
        Vec2 d{std::cos(a), std::sin(a)};
        float t = std::min(std::fabs(d.x) > 1e-6f ? h.x / std::fabs(d.x) : 1e9f,
                           std::fabs(d.y) > 1e-6f ? h.y / std::fabs(d.y) : 1e9f);
        add(c + d * t);
        if (i > 0) g.tri(0, i, i + 1);
      }
      render::SeeThrough blend(tex.tex, col.a);
      g.draw(r_, drawn_, tex.tex);
      return;
    }
  }
  Vec2 s[4] = {screen(mn), screen({mx.x, mn.y}), screen(mx), screen({mn.x, mx.y})};
  // An opaque picture unturned lies on whole pixels, so that it overwrites
  // exactly what it covers (see coversOutput).
  SDL_BlendMode mode;
  if (col.a == 255 && std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f &&
      SDL_GetTextureBlendMode(tex.tex, &mode) == 0 && mode == SDL_BLENDMODE_NONE)
    for (Vec2& p : s) p = {std::round(p.x), std::round(p.y)};
  if (!trimCovered(obj, s, u0, v0, u1, v1)) return;
  pictureQuad(tex, s, u0, v0, u1, v1, col);
}

void Renderer::pictureQuad(Pic t, Vec2 s[4], float u0, float v0, float u1, float v1, SDL_Color col) {
  int tw = 0, th = 0;
  if (accelerated_ || SDL_QueryTexture(t.tex, nullptr, nullptr, &tw, &th) != 0) {
    texturedQuad(r_, drawn_, t.tex, s, u0, v0, u1, v1, col);
    return;
  }
  Vec2 e1 = s[1] - s[0], e2 = s[3] - s[0];
  float w = e1.length(), h = e2.length();
  // SDL turns a copy through a new surface each time, even by a hair, and
  // blends a tinted or faded one several times slower than a plain one: a
  // turned picture is sampled by soft_, a tinted one tinted once into a
  // texture of its own. Turns are held to a quarter of a degree: less is
  // drawn upright.
  const bool mirrored = e1.x * e2.y - e1.y * e2.x > 0;
  const long quarter = std::lround(std::atan2(e1.y, e1.x) / kDegToRad * 4);
  if ((mirrored || quarter != 0) && soft_.turned(t, s, u0, v0, u1, v1, col)) return;
  if (!mirrored && quarter == 0 && e1.y != 0) {
    const Vec2 c = (s[0] + s[2]) * 0.5f;
    s[0] = {c.x - w / 2, c.y + h / 2}, s[1] = {c.x + w / 2, c.y + h / 2};
    s[2] = {c.x + w / 2, c.y - h / 2}, s[3] = {c.x - w / 2, c.y - h / 2};
    e1 = s[1] - s[0], e2 = s[3] - s[0];
  }
  if (col.r != 255 || col.g != 255 || col.b != 255 || col.a != 255) {
    float fu = 1, fv = 1;
    if (Pic tt = soft_.tinted(t, col, fu, fv)) {
      if (!tt.id)  // for this draw alone: scaled as it is drawn, as a fitted copy would be
        texturedQuad(r_, drawn_, tt.tex, s, u0 * fu, v0 * fv, u1 * fu, v1 * fv, SDL_Color{255, 255, 255, 255});
      else
        pictureQuad(tt, s, u0, v0, u1, v1, SDL_Color{255, 255, 255, 255});
      return;
    }
  }
  // As texturedQuad and the software renderer round them.
  SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
               std::max(1, static_cast<int>(std::lround((u1 - u0) * tw))),
               std::max(1, static_cast<int>(std::lround((v1 - v0) * th)))};
  int dw = static_cast<int>(w), dh = static_cast<int>(h);
  if (dw < 1 || dh < 1 || (dw == src.w && dh == src.h)) {
    texturedQuad(r_, drawn_, t.tex, s, u0, v0, u1, v1, col);
    return;
  }
  SDL_Texture* ft = soft_.fitted(t, src, dw, dh);
  if (!ft) {
    texturedQuad(r_, drawn_, t.tex, s, u0, v0, u1, v1, col);
    return;
  }
  // Where and how texturedQuad would draw it, turned about the same centre.
  Vec2 c = (s[0] + s[2]) * 0.5f;
  double angle = std::atan2(e1.y, e1.x) / kDegToRad;
  SDL_FRect dst{c.x - w / 2, c.y - h / 2, static_cast<float>(dw), static_cast<float>(dh)};
  SDL_FPoint centre{w / 2, h / 2};
  SDL_SetTextureColorMod(ft, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(ft, col.a);
  render::SeeThrough blend(ft, col.a);
  SDL_RenderCopyExF(r_, ft, nullptr, &dst, angle, &centre, mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
  float x0 = std::min({s[0].x, s[1].x, s[2].x, s[3].x}), x1 = std::max({s[0].x, s[1].x, s[2].x, s[3].x});
  float y0 = std::min({s[0].y, s[1].y, s[2].y, s[3].y}), y1 = std::max({s[0].y, s[1].y, s[2].y, s[3].y});
  drawn_.add(x0, y0, x1, y1, static_cast<double>(w) * h);
}

// An opaque picture under a later one that covers a whole band of it (a sky
// over the top of a lake) draws only the rest: what it would draw there is
// overwritten. False when nothing is left to draw.
bool Renderer::trimCovered(const SceneObject& obj, Vec2 s[4], float& u0, float& v0, float& u1, float& v1) {
  auto self = std::find_if(opaque_.begin(), opaque_.end(), [&](const PixelRect& r) { return r.obj == &obj; });
  // Unmirrored on screen: s[0] bottom left, s[2] top right.
  if (self == opaque_.end() || s[0].x >= s[2].x || s[0].y <= s[2].y) return true;
  float X0 = s[0].x, X1 = s[2].x, Y0 = s[2].y, Y1 = s[0].y;
  float x0 = X0, x1 = X1, y0 = Y0, y1 = Y1;
  for (int pass = 0; pass < 2; ++pass)
    for (auto r = self + 1; r != opaque_.end(); ++r) {
      if (r->item >= to_) continue;  // drawn over the base, not into it
      if (r->x0 <= x0 && r->x1 >= x1) {
        if (r->y0 <= y0 && r->y1 > y0) y0 = std::min<float>(r->y1, y1);
        if (r->y1 >= y1 && r->y0 < y1) y1 = std::max<float>(r->y0, y0);
      }
      if (r->y0 <= y0 && r->y1 >= y1) {
        if (r->x0 <= x0 && r->x1 > x0) x0 = std::min<float>(r->x1, x1);
        if (r->x1 >= x1 && r->x0 < x1) x1 = std::max<float>(r->x0, x0);
      }
    }
  if (x1 <= x0 || y1 <= y0) return false;
  if (x0 == X0 && x1 == X1 && y0 == Y0 && y1 == Y1) return true;
  float nu0 = u0 + (u1 - u0) * (x0 - X0) / (X1 - X0), nu1 = u0 + (u1 - u0) * (x1 - X0) / (X1 - X0);
  float nv0 = v0 + (v1 - v0) * (y0 - Y0) / (Y1 - Y0), nv1 = v0 + (v1 - v0) * (y1 - Y0) / (Y1 - Y0);
  u0 = nu0, u1 = nu1, v0 = nv0, v1 = nv1;
  s[0] = {x0, y1};
  s[1] = {x1, y1};
  s[2] = {x1, y0};
  s[3] = {x0, y0};
  return true;
}

}  // namespace pw
