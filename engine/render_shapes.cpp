// Shapes and pictures: rounded rectangles and circles filled with a feathered
// edge, and a picture placed in its box (fit, fill, tiling, shadow).
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/object.h"
#include "engine/render.h"
#include "engine/render_internal.h"
#include "engine/ui.h"

namespace pw {

using render::Geometry;
using render::texturedQuad;
using render::toSdl;

namespace {

// Rounded rectangle or ellipse outline in local units, counter-clockwise.
std::vector<Vec2> roundedOutline(Vec2 mn, Vec2 mx, float radius, bool ellipse) {
  std::vector<Vec2> pts;
  Vec2 c = (mn + mx) * 0.5f, h = (mx - mn) * 0.5f;
  // An ellipse ignores the radius: 48 points, 7.5 degrees apart, on half extents that may differ.
  if (ellipse) {
    for (int i = 0; i < 48; ++i) {
      float a = static_cast<float>(i) / 48.f * 6.2831853f;
      pts.push_back({c.x + std::cos(a) * h.x, c.y + std::sin(a) * h.y});
    }
    return pts;
  }
  // Capped at half the shorter side so opposite corners can't overlap: a 200 by 40 box asked for
  // radius 65 gets 20 and becomes a pill.
  float r = std::min({radius, h.x, h.y});
  if (r <= 0.5f) return {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}};
  Vec2 centers[4] = {{mx.x - r, mn.y + r}, {mx.x - r, mx.y - r}, {mn.x + r, mx.y - r}, {mn.x + r, mn.y + r}};
  // Nine points a corner, each arc starting where the last one's side ends: q = 0 sweeps -90 to 0
  // degrees around the corner at high x and low y, q = 1 sweeps 0 to 90 above it.
  for (int q = 0; q < 4; ++q)
    for (int i = 0; i <= 8; ++i) {
      float a = (-90.f + 90.f * q + 90.f * i / 8.f) * kDegToRad;
      pts.push_back({centers[q].x + std::cos(a) * r, centers[q].y + std::sin(a) * r});
    }
  return pts;
}

// Solid convex polygon with a one-pixel feathered edge for smooth borders.
void fillPolygon(SDL_Renderer* r, const std::vector<Vec2>& screenPts, SDL_Color col) {
  if (screenPts.size() < 3 || col.a == 0) return;
  Geometry g;
  Vec2 c{0, 0};
  // The mean of the points lies inside a convex outline, so a fan from it covers the shape without
  // overlap.
  for (Vec2 p : screenPts) c = c + p;
  c = c * (1.f / static_cast<float>(screenPts.size()));
  SDL_Color clear = col;
  clear.a = 0;
  int n = static_cast<int>(screenPts.size());
  g.vertex(c, col);
  for (Vec2 p : screenPts) {
    // Each point is split along its ray from the centre, half a pixel in and half a pixel out.
    // This is why the points must already be in screen pixels. The max keeps a point on the centre
    // from dividing by zero.
    Vec2 d = p - c;
    float len = std::max(0.001f, d.length());
    Vec2 inner = p - d * (0.5f / len), outer = p + d * (0.5f / len);
    g.vertex(inner, col);
    g.vertex(outer, clear);
  }
  for (int i = 0; i < n; ++i) {
    // Vertex 0 is the centre; point i has its inner vertex at 1 + 2i and its outer one right
    // after. The modulo closes the ring: with 4 points, i = 3 joins vertex 7 to vertex 1.
    int a = 1 + 2 * i, b = 1 + 2 * ((i + 1) % n);
    g.tri(0, a, b);
    g.tri(a, a + 1, b + 1);
    g.tri(a, b + 1, b);
  }
  g.draw(r, nullptr);
}

}  // namespace

// Every textured quad here is a rectangle on screen (rotation and scale, no
// skew), so it goes through RenderCopyEx: faster than geometry, and SDL 2.26's
// software renderer draws one triangle of a textured quad with the wrong
// mapping.
void render::texturedQuad(SDL_Renderer* r, SDL_Texture* t, const Vec2 s[4], float u0, float v0, float u1, float v1,
                          SDL_Color col) {
  int tw = 0, th = 0;
  if (SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return;
  // Corners run around the quad: s[0] to s[1] is the picture's width along its bottom edge, s[0]
  // to s[3] its height.
  Vec2 e1 = s[1] - s[0], e2 = s[3] - s[0];
  float w = e1.length(), h = e2.length();
  if (w < 0.01f || h < 0.01f) return;
  Vec2 c = (s[0] + s[2]) * 0.5f;
  double angle = std::atan2(e1.y, e1.x) / kDegToRad;
  // Screen y grows downward, so an upright picture has e2 pointing to smaller y: (100, 0) and (0,
  // -50) give -5000 and no flip, while (0, 50) gives 5000 and a flip. The rotation alone can't
  // express that reversal.
  bool mirrored = e1.x * e2.y - e1.y * e2.x > 0;
  // At least one texel each way, so a thin slice of a tile or fill doesn't round to an empty
  // source.
  SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
               std::max(1, static_cast<int>(std::lround((u1 - u0) * tw))),
               std::max(1, static_cast<int>(std::lround((v1 - v0) * th)))};
  SDL_FRect dst{c.x - w / 2, c.y - h / 2, w, h};
  SDL_SetTextureColorMod(t, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(t, col.a);
  render::SeeThrough blend(t, col.a);
  SDL_RenderCopyExF(r, t, &src, &dst, angle, nullptr, mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

// Shared by drawing and by the prefetch walk, so both ask for the same size.
Renderer::Placement Renderer::place(const SceneObject& obj, const Image& img, const Affine& world) {
  Placement pl;
  Vec2 size = obj.size();
  // Local units with the pivot at the origin: width 100 and pivot 0.5 give -50 to 50.
  pl.mn = size * obj.pivot() * -1.f;
  pl.mx = pl.mn + size;
  // References, so the Contain branch below shrinks the returned box itself.
  Vec2& mn = pl.mn;
  Vec2& mx = pl.mx;
  float aspect = pictureAspect(img.picture);
  Vec2 w = mx - mn;
  if (img.fit == Fit::Contain && w.y > 0 && w.x > 0) {
    float boxAspect = w.x / w.y;
    Vec2 c = (mn + mx) * 0.5f;
    // The tighter side decides: a 200 by 100 box with a square picture gives half extents of 50 by
    // 50, centred.
    Vec2 h = boxAspect > aspect ? Vec2{w.y * aspect / 2, w.y / 2} : Vec2{w.x / 2, w.x / aspect / 2};
    mn = c - h;
    mx = c + h;
  } else if (img.fit == Fit::Cover && w.y > 0 && w.x > 0) {
    float boxAspect = w.x / w.y;
    // Cover keeps the box and crops the picture instead: in a 200 by 100 box a square one shows
    // half its height, v from 0.25 to 0.75.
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
  // The raster is of one tile, not of the whole box.
  if (img.tiled) px = Vec2{px.x / std::max(0.01f, img.tiling.x), px.y / std::max(0.01f, img.tiling.y)};
  // The size is for the whole picture, cropped part included: with half the height visible in 200
  // by 100 pixels, it is 200 by 200.
  if (img.fit == Fit::Cover)
    px = Vec2{px.x / std::max(0.01f, pl.u1 - pl.u0), px.y / std::max(0.01f, pl.v1 - pl.v0)};
  pl.w = static_cast<int>(std::fabs(px.x));
  pl.h = static_cast<int>(std::fabs(px.y));
  return pl;
}

void Renderer::drawImage(const SceneObject& obj, const Image& img) {
  if (img.color.a <= 0.001f) return;
  Affine m = obj.worldMatrix();
  auto screen = [&](Vec2 local) { return toScreen(m.apply(local)); };

  if (img.shape != Shape::Picture) {
    Vec2 size = obj.size();
    Vec2 mn = size * obj.pivot() * -1.f, mx = mn + size;
    float rad = img.cornerRadius;
    auto outline = [&](Vec2 off) {
      // The offset is added in local units, before the transform, so the shadow turns and scales
      // with the object.
      std::vector<Vec2> pts = roundedOutline(mn + off, mx + off, rad, img.shape == Shape::Circle);
      for (auto& p : pts) p = screen(p);
      return pts;
    };
    if (img.shadowOffset != Vec2{}) {
      Color sc = img.shadowColor;
      sc.a *= img.color.a;
      fillPolygon(r_, outline(img.shadowOffset), toSdl(sc));
    }
    if (img.fillMethod == FillMethod::Horizontal && img.fillAmount < 1) {
      float w = (mx.x - mn.x) * clamp01(img.fillAmount);
      // The outline is rebuilt at the reduced width rather than clipped, so a partly filled bar
      // keeps both ends rounded, with the radius capped anew.
      std::vector<Vec2> pts = roundedOutline(mn, {mn.x + w, mx.y}, rad, img.shape == Shape::Circle);
      for (auto& p : pts) p = screen(p);
      if (w > 0.5f) fillPolygon(r_, pts, toSdl(img.color));
      return;
    }
    fillPolygon(r_, outline({}), toSdl(img.color));
    return;
  }

  if (img.picture.empty()) return;
  Placement pl = place(obj, img, m);
  Vec2 mn = pl.mn, mx = pl.mx;
  float u0 = pl.u0, v0 = pl.v0, u1 = pl.u1, v1 = pl.v1;
  SDL_Texture* tex = picture(img.picture, pl.w, pl.h);
  if (!tex) return;
  SDL_Color col = toSdl(img.color);

  if (img.shadowOffset != Vec2{}) {
    Color sc = img.shadowColor;
    sc.a *= img.color.a;
    SDL_Color scol = toSdl(sc);
    // The colour multiplies the texels, so zero turns the picture into a black silhouette; only
    // the alpha of shadowColor counts here.
    scol.r = scol.g = scol.b = 0;
    Vec2 s[4] = {screen(mn + img.shadowOffset), screen(Vec2{mx.x, mn.y} + img.shadowOffset),
                 screen(mx + img.shadowOffset), screen(Vec2{mn.x, mx.y} + img.shadowOffset)};
    texturedQuad(r_, tex, s, u0, v0, u1, v1, scol);
  }

  if (img.tiled) {
    // Tiles of the rectangle's size / tiling, shifted by the texture offset.
    Vec2 tile{(mx.x - mn.x) / std::max(0.01f, img.tiling.x), (mx.y - mn.y) / std::max(0.01f, img.tiling.y)};
    // Wraps any offset into 0 to 1, negative ones too: -0.25 becomes 0.75. The loops then start at
    // most one tile before the box and leave no gap.
    float ox = img.textureOffset.x - std::floor(img.textureOffset.x);
    float oy = img.textureOffset.y - std::floor(img.textureOffset.y);
    for (float ty = mn.y - oy * tile.y; ty < mx.y; ty += tile.y)
      for (float tx = mn.x - ox * tile.x; tx < mx.x; tx += tile.x) {
        // Clip each tile to the rectangle through its texture coordinates.
        float x0 = std::max(tx, mn.x), x1 = std::min(tx + tile.x, mx.x);
        float y0 = std::max(ty, mn.y), y1 = std::min(ty + tile.y, mx.y);
        if (x1 <= x0 || y1 <= y0) continue;
        float tu0 = (x0 - tx) / tile.x, tu1 = (x1 - tx) / tile.x;
        // v runs down the picture while local y runs up, so the lower edge y0 sets tv1: a tile cut
        // 40% above its bottom ends at v = 0.6.
        float tv1 = 1 - (y0 - ty) / tile.y, tv0 = 1 - (y1 - ty) / tile.y;
        Vec2 s[4] = {screen({x0, y0}), screen({x1, y0}), screen({x1, y1}), screen({x0, y1})};
        texturedQuad(r_, tex, s, tu0, tv0, tu1, tv1, col);
      }
    return;
  }

  float fill = clamp01(img.fillAmount);
  switch (img.fillMethod) {
    case FillMethod::None: break;
    case FillMethod::Horizontal:
      if (fill <= 0) return;
      // Texture range and box are cut by the same fraction, so the picture is revealed, not
      // squeezed.
      u1 = u0 + (u1 - u0) * fill;
      mx.x = mn.x + (mx.x - mn.x) * fill;
      break;
    case FillMethod::Vertical:
      if (fill <= 0) return;
      // Fills from the bottom up: v1 is the bottom edge and stays, so a fill of 0.25 over the
      // whole picture shows v from 0.75 to 1.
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
      // Steps follow the filled angle: a full turn takes 96 of 3.75 degrees, a quarter takes 24.
      int steps = std::max(2, static_cast<int>(std::ceil(96 * fill)));
      for (int i = 0; i <= steps; ++i) {
        float a = (90.f + (img.fillClockwise ? -1.f : 1.f) * 360.f * fill * i / steps) * kDegToRad;
        Vec2 d{std::cos(a), std::sin(a)};
        // Distance along the ray to the box's edge: whichever side is met first. A ray nearly
        // parallel to a side gets a huge distance for it, leaving the other to decide.
        float t = std::min(std::fabs(d.x) > 1e-6f ? h.x / std::fabs(d.x) : 1e9f,
                           std::fabs(d.y) > 1e-6f ? h.y / std::fabs(d.y) : 1e9f);
        add(c + d * t);
        // The centre is vertex 0 and rim point i is vertex i + 1, so this joins the previous rim
        // point to the one just added.
        if (i > 0) g.tri(0, i, i + 1);
      }
      render::SeeThrough blend(tex, col.a);
      g.draw(r_, tex);
      return;
    }
  }
  Vec2 s[4] = {screen(mn), screen({mx.x, mn.y}), screen(mx), screen({mn.x, mx.y})};
  texturedQuad(r_, tex, s, u0, v0, u1, v1, col);
}

}  // namespace pw
