// The focus ring: a thick band round what a press would touch, light between
// two dark edges, so it shows on light and dark backgrounds alike and by its
// shape, not by its colour alone.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/render.h"

namespace pw {

namespace {

struct RingLook {
  int w = 0, h = 0;  // the ring's outer box, pixels
  float radius = 0;  // of its corners
  float edge = 0;    // each dark edge
  float band = 0;    // the light band between them
};

// Signed distance from a rounded box centred on the origin: negative inside.
float roundedDistance(float x, float y, float hx, float hy, float r) {
  float dx = std::fabs(x) - (hx - r), dy = std::fabs(y) - (hy - r);
  float ox = std::max(dx, 0.f), oy = std::max(dy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.f) - r;
}

SDL_Surface* rasteriseRing(const RingLook& k) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, k.w + 2, k.h + 2, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  const SDL_Color dark{22, 33, 62, 240}, light{255, 210, 63, 255};
  const float hx = k.w / 2.f, hy = k.h / 2.f, thick = 2 * k.edge + k.band;
  const float cx = 1 + hx, cy = 1 + hy;
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    const float py = static_cast<float>(y) + 0.5f - cy;
    // Inside the band's inner edge the row is clear: only its two ends are worked out.
    const bool middle = std::fabs(py) < hy - thick - k.radius - 1;
    for (int x = 0; x < s->w; ++x) {
      const float px = static_cast<float>(x) + 0.5f - cx;
      if (middle && std::fabs(px) < hx - thick - 1) {
        x = static_cast<int>(cx + hx - thick - 2);
        continue;
      }
      const float depth = -roundedDistance(px, py, hx, hy, k.radius);
      const float outer = std::clamp(depth + 0.5f, 0.f, 1.f), inner = std::clamp(thick - depth + 0.5f, 0.f, 1.f);
      const float cover = outer * inner;
      if (cover <= 0) continue;
      // How far into the light band, feathered over a pixel at each side.
      const float lit =
          std::clamp(depth - k.edge + 0.5f, 0.f, 1.f) * std::clamp(k.edge + k.band - depth + 0.5f, 0.f, 1.f);
      auto mix = [&](Uint8 d, Uint8 l) { return static_cast<Uint32>(std::lround(d + (l - d) * lit)); };
      const float a = (dark.a + (light.a - dark.a) * lit) * cover;
      row[x] = static_cast<Uint32>(std::lround(a)) << 24 | mix(dark.r, light.r) << 16 | mix(dark.g, light.g) << 8 |
               mix(dark.b, light.b);
    }
  }
  return s;
}

}  // namespace

void Renderer::drawFocusRing(Vec2 min, Vec2 max, bool round, float radius, float scale) {
  if (!r_) return;
  RingLook k;
  k.edge = std::max(2.f, std::round(4 * scale));
  k.band = std::max(5.f, std::round(10 * scale));
  const float thick = 2 * k.edge + k.band;
  k.w = static_cast<int>(std::ceil(max.x - min.x + 2 * thick));
  k.h = static_cast<int>(std::ceil(max.y - min.y + 2 * thick));
  if (k.w <= 0 || k.h <= 0 || k.w > 16384 || k.h > 16384) return;
  const float half = std::min(k.w, k.h) / 2.f;
  k.radius = round ? half : std::min(half, radius + thick);
  char key[96];
  std::snprintf(key, sizeof key, "%dx%d r%g e%g b%g", k.w, k.h, k.radius, k.edge, k.band);
  if (!ring_ || ringKey_ != key) {
    if (ring_) SDL_DestroyTexture(ring_);
    ring_ = nullptr;
    ringKey_.clear();
    SDL_Surface* s = rasteriseRing(k);
    ring_ = s ? SDL_CreateTextureFromSurface(r_, s) : nullptr;
    if (s) SDL_FreeSurface(s);
    counted("focus ring", ring_);  // one at a time, within the texture budget
    if (!ring_) return;
    SDL_SetTextureBlendMode(ring_, SDL_BLENDMODE_BLEND);
    ringKey_ = key;
  }
  overdrawn_ = true;
  // The box in the texture starts one pixel in, where the feather begins.
  Vec2 topLeft = toScreen({min.x - thick, max.y + thick});
  SDL_FRect dst{topLeft.x - 1, topLeft.y - 1, static_cast<float>(k.w + 2), static_cast<float>(k.h + 2)};
  SDL_RenderCopyF(r_, ring_, nullptr, &dst);
  if (persistent()) {
    // Over the output, as the toast is: shown now, and gone with the next frame's show.
    render::Box b{static_cast<int>(std::floor(dst.x)) - 1, static_cast<int>(std::floor(dst.y)) - 1,
                  static_cast<int>(std::ceil(dst.x + dst.w)) + 1, static_cast<int>(std::ceil(dst.y + dst.h)) + 1};
    overBox_ = overBox_.united(b.clipped(w_, h_));
    presentLater(overBox_);
  }
}

}  // namespace pw
