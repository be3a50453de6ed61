// The software path's pictures (soft_path.h): SDL's software renderer turns
// a copy by building a new rotated surface on every draw, and blends a
// tinted one several times slower than a plain one; here a turned picture is
// sampled from its pixels (bilinear, premultiplied, so see-through edges
// stay clean) and laid over what is drawn by our own sums, its turns that
// recur or hold kept; a tinted one is tinted once into a texture that is
// then copied, and one drawn at another size scaled once to it.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/internal.h"
#include "engine/render/soft_path.h"
#include "engine/render/workers.h"

namespace pw::render {

Premultiplied premultiply(SDL_Surface* s) {
  Premultiplied out;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!c) return out;
  if (SDL_MUSTLOCK(c)) SDL_LockSurface(c);
  out.w = c->w;
  out.h = c->h;
  out.px.resize(static_cast<size_t>(c->w) * static_cast<size_t>(c->h));
  for (int y = 0; y < c->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(c->pixels) + y * c->pitch);
    uint32_t* to = out.px.data() + static_cast<size_t>(y) * static_cast<size_t>(c->w);
    for (int x = 0; x < c->w; ++x) {
      uint32_t p = row[x], a = p >> 24;
      auto mul = [a](uint32_t v) { return (v * a + 127) / 255; };
      to[x] = a == 0 ? 0 : (a << 24) | (mul((p >> 16) & 255) << 16) | (mul((p >> 8) & 255) << 8) | mul(p & 255);
    }
  }
  if (SDL_MUSTLOCK(c)) SDL_UnlockSurface(c);
  SDL_FreeSurface(c);
  return out;
}

void turnInto(const Premultiplied& src, float u0, float v0, float u1, float v1, const Vec2 s[4], SDL_Color tint,
              uint32_t* out, int pitchPixels, int ox, int oy, int ow, int oh, [[maybe_unused]] bool vector) {
  // The quad's corners: s[3] shows (u0, v0), s[2] (u1, v0), s[0] (u0, v1).
  const Vec2 A = s[2] - s[3], B = s[0] - s[3];
  const float det = A.x * B.y - A.y * B.x;
  if (std::fabs(det) < 1e-6f || src.w <= 0 || src.h <= 0) return;
  const float sw = static_cast<float>(src.w), sh = static_cast<float>(src.h);
  const float dadx = B.y / det, dady = -B.x / det, dbdx = -A.y / det, dbdy = A.x / det;
  const float du = (u1 - u0) * sw, dv = (v1 - v0) * sh;
  // The part of the picture shown, in whole texture pixels, as the software
  // renderer rounds a source rectangle; texels outside it count as clear.
  const int cx0 = std::clamp(static_cast<int>(std::lround(u0 * sw)), 0, src.w);
  const int cy0 = std::clamp(static_cast<int>(std::lround(v0 * sh)), 0, src.h);
  const int cx1 = std::clamp(cx0 + std::max(1, static_cast<int>(std::lround((u1 - u0) * sw))), 0, src.w);
  const int cy1 = std::clamp(cy0 + std::max(1, static_cast<int>(std::lround((v1 - v0) * sh))), 0, src.h);
  const bool whole = cx0 == 0 && cy0 == 0 && cx1 == src.w && cy1 == src.h;
  auto div255 = [](uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; };  // rounded, x < 65536
  const bool white = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
  const uint32_t* px = src.px.data();
  const size_t stride = static_cast<size_t>(src.w);
  // Texture coordinates in 16.16, half a texel back so that the integer part
  // is the top-left texel of the four that are mixed.
  constexpr float kOne = 65536.f;
  const int32_t stepX = static_cast<int32_t>(std::lround(dadx * du * kOne));
  const int32_t stepY = static_cast<int32_t>(std::lround(dbdx * dv * kOne));
  auto texel = [&](int x, int y) -> uint32_t {
    if (x < cx0 || y < cy0 || x >= cx1 || y >= cy1) return 0;
    return px[static_cast<size_t>(y) * stride + static_cast<size_t>(x)];
  };
  for (int y = 0; y < oh; ++y) {
    const float py = static_cast<float>(oy + y) + 0.5f - s[3].y;
    const float rowX = static_cast<float>(ox) + 0.5f - s[3].x;
    const float a0 = rowX * dadx + py * dady, b0 = rowX * dbdx + py * dbdy;
    // Where on this row a sample can touch the picture: a and b within a texel of [0, 1].
    float lo = 0, hi = static_cast<float>(ow);
    auto within = [&](float at0, float perX, float margin) {
      if (std::fabs(perX) < 1e-9f) {
        if (at0 < -margin || at0 > 1 + margin) hi = lo - 1;
        return;
      }
      const float e0 = (-margin - at0) / perX, e1 = (1 + margin - at0) / perX;
      lo = std::max(lo, std::min(e0, e1));
      hi = std::min(hi, std::max(e0, e1));
    };
    within(a0, dadx, 1.5f / std::max(1.f, std::fabs(du)));
    within(b0, dbdx, 1.5f / std::max(1.f, std::fabs(dv)));
    if (hi < lo) continue;
    const int xs = std::max(0, static_cast<int>(std::floor(lo)));
    const int xe = std::min(ow, static_cast<int>(std::ceil(hi)) + 1);
    const float X0 = u0 * sw + (a0 + dadx * static_cast<float>(xs)) * du - 0.5f;
    const float Y0 = v0 * sh + (b0 + dbdx * static_cast<float>(xs)) * dv - 0.5f;
    int32_t X = static_cast<int32_t>(std::lround(X0 * kOne)), Y = static_cast<int32_t>(std::lround(Y0 * kOne));
    uint32_t* row = out + static_cast<size_t>(y) * static_cast<size_t>(pitchPixels);
    auto one = [&](int at, int32_t tx, int32_t ty) {
      const int ix = tx >> 16, iy = ty >> 16;  // arithmetic shift: floor
      if (ix < cx0 - 1 || iy < cy0 - 1 || ix >= cx1 || iy >= cy1) return;
      uint32_t p00, p10, p01, p11;
      if (whole && ix >= 0 && iy >= 0 && ix + 1 < src.w && iy + 1 < src.h) {
        const uint32_t* p = px + static_cast<size_t>(iy) * stride + static_cast<size_t>(ix);
        p00 = p[0], p10 = p[1], p01 = p[stride], p11 = p[stride + 1];
      } else {
        p00 = texel(ix, iy), p10 = texel(ix + 1, iy), p01 = texel(ix, iy + 1), p11 = texel(ix + 1, iy + 1);
      }
      if ((p00 | p10 | p01 | p11) == 0) return;
      const uint32_t wx = (static_cast<uint32_t>(tx) >> 8) & 255, wy = (static_cast<uint32_t>(ty) >> 8) & 255;
      const uint32_t m = lerp(lerp(p00, p10, wx), lerp(p01, p11, wx), wy);
      uint32_t a = m >> 24;
      if (a == 0) return;
      uint32_t r = (m >> 16) & 255, g = (m >> 8) & 255, b = m & 255;
      // Rounding may lift a channel past its alpha: held to it.
      r = std::min(r, a), g = std::min(g, a), b = std::min(b, a);
      if (!white) {
        r = div255(div255(r * tint.r) * tint.a), g = div255(div255(g * tint.g) * tint.a);
        b = div255(div255(b * tint.b) * tint.a), a = div255(a * tint.a);
        if (a == 0) return;
      }
      row[at] = overQuick(row[at], (a << 24) | (r << 16) | (g << 8) | b);
    };
    int x = xs;
#ifdef __SSE2__
    // Four pixels at a time by the same integer sums, so the result is the
    // same to the last bit. Where one of the four samples at the picture's
    // edge, the four go one at a time.
    if (vector && whole) {
      const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256), byte = _mm_set1_epi32(255);
      const __m128i tint1 = _mm_setr_epi16(tint.b, tint.g, tint.r, tint.a, tint.b, tint.g, tint.r, tint.a);
      const __m128i tint2 = _mm_setr_epi16(tint.a, tint.a, tint.a, 255, tint.a, tint.a, tint.a, 255);
      const __m128i stepsX = _mm_setr_epi32(0, stepX, 2 * stepX, 3 * stepX);
      const __m128i stepsY = _mm_setr_epi32(0, stepY, 2 * stepY, 3 * stepY);
      auto lerp16 = [&](__m128i a, __m128i b, __m128i w) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(full, w)), _mm_mullo_epi16(b, w)), 8);
      };
      auto div255x = [](__m128i v) {
        const __m128i r = _mm_add_epi16(v, _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(r, _mm_srli_epi16(r, 8)), 8);
      };
      // Two pixels, 16 bits a channel: the four texels mixed, tinted, over back.
      auto mix = [&](__m128i p00, __m128i p10, __m128i p01, __m128i p11, __m128i wx, __m128i wy, __m128i back) {
        __m128i m = lerp16(lerp16(p00, p10, wx), lerp16(p01, p11, wx), wy);
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(m, 0xff), 0xff);
        m = _mm_min_epi16(m, a);
        if (!white) {
          m = div255x(_mm_mullo_epi16(div255x(_mm_mullo_epi16(m, tint1)), tint2));
          a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(m, 0xff), 0xff);
        }
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(back, _mm_sub_epi16(full, a)), 8), m);
      };
      // Each pixel's weight (0..255 a lane) in all four of its channels.
      auto spread = [](__m128i w, bool high) {
        w = _mm_packs_epi32(w, w);
        w = _mm_unpacklo_epi16(w, w);
        return high ? _mm_unpackhi_epi32(w, w) : _mm_unpacklo_epi32(w, w);
      };
      // Of four pixels' texel pairs [first, second] the four firsts and the four seconds.
      auto split = [](__m128i q0, __m128i q1, __m128i q2, __m128i q3, __m128i& firsts, __m128i& seconds) {
        const __m128 l = _mm_castsi128_ps(_mm_unpacklo_epi64(q0, q1)), h = _mm_castsi128_ps(_mm_unpacklo_epi64(q2, q3));
        firsts = _mm_castps_si128(_mm_shuffle_ps(l, h, _MM_SHUFFLE(2, 0, 2, 0)));
        seconds = _mm_castps_si128(_mm_shuffle_ps(l, h, _MM_SHUFFLE(3, 1, 3, 1)));
      };
      for (; x + 4 <= xe; x += 4, X += 4 * stepX, Y += 4 * stepY) {
        const uint32_t* p[4];
        bool inner = true;
        for (int k = 0; k < 4; ++k) {
          const int ix = (X + k * stepX) >> 16, iy = (Y + k * stepY) >> 16;
          inner = inner && ix >= 0 && iy >= 0 && ix + 1 < src.w && iy + 1 < src.h;
          p[k] = px + static_cast<size_t>(std::max(iy, 0)) * stride + static_cast<size_t>(std::max(ix, 0));
        }
        if (!inner) {
          for (int k = 0; k < 4; ++k) one(x + k, X + k * stepX, Y + k * stepY);
          continue;
        }
        auto pair = [](const uint32_t* at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)); };
        __m128i t00, t10, t01, t11;
        split(pair(p[0]), pair(p[1]), pair(p[2]), pair(p[3]), t00, t10);
        split(pair(p[0] + stride), pair(p[1] + stride), pair(p[2] + stride), pair(p[3] + stride), t01, t11);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(_mm_or_si128(t00, t10), _mm_or_si128(t01, t11)), zero)) ==
            0xffff)
          continue;
        const __m128i wx = _mm_and_si128(_mm_srli_epi32(_mm_add_epi32(_mm_set1_epi32(X), stepsX), 8), byte);
        const __m128i wy = _mm_and_si128(_mm_srli_epi32(_mm_add_epi32(_mm_set1_epi32(Y), stepsY), 8), byte);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i left =
            mix(_mm_unpacklo_epi8(t00, zero), _mm_unpacklo_epi8(t10, zero), _mm_unpacklo_epi8(t01, zero),
                _mm_unpacklo_epi8(t11, zero), spread(wx, false), spread(wy, false), _mm_unpacklo_epi8(d, zero));
        const __m128i right =
            mix(_mm_unpackhi_epi8(t00, zero), _mm_unpackhi_epi8(t10, zero), _mm_unpackhi_epi8(t01, zero),
                _mm_unpackhi_epi8(t11, zero), spread(wx, true), spread(wy, true), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(left, right));
      }
    }
#endif
    for (; x < xe; ++x, X += stepX, Y += stepY) one(x, X, Y);
  }
}

const Premultiplied* SoftPath::pixelsOf(Pic t) {
  const std::string key = "pixels:" + std::to_string(t.id);
  if (CacheId id = cache_.find(key)) return cache_.extra<Premultiplied>(id);
  Uint32 format = 0;
  int access = 0, w = 0, h = 0;
  if (!t.id || SDL_QueryTexture(t.tex, &format, &access, &w, &h) != 0 || access != SDL_TEXTUREACCESS_STREAMING)
    return nullptr;
  // Needed to draw the picture at all: made room for as a picture is, and kept past the budget if need be.
  cache_.room(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  void* pixels = nullptr;
  int pitch = 0;
  // A streaming texture of the software renderer locks onto its own pixels.
  if (SDL_LockTexture(t.tex, nullptr, &pixels, &pitch) != 0) return nullptr;
  SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, format);
  auto pm = std::make_unique<Premultiplied>();
  if (view) *pm = premultiply(view);
  if (view) SDL_FreeSurface(view);
  SDL_UnlockTexture(t.tex);
  if (pm->px.empty()) return nullptr;
  const size_t bytes = pm->px.size() * 4;
  return cache_.extra<Premultiplied>(cache_.add(key, nullptr, bytes, t.id, std::move(pm)));
}

namespace {

// A picture's pixels (straight alpha, in its texture's format) into 0xAARRGGBB
// with a colour and alpha multiplied in, as the software renderer modulates:
// each channel times its factor / 255. An opaque texture's alpha counts as full.
bool tintInto(const void* pixels, int pitch, Uint32 format, bool opaque, int w, int h, SDL_Color col, uint32_t* out,
              int outPitch) {
  if (SDL_ConvertPixels(w, h, format, pixels, pitch, SDL_PIXELFORMAT_ARGB8888, out, outPitch) != 0) return false;
  auto mul = [](uint32_t v, uint32_t k) { return (v * k + 127) / 255; };
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + static_cast<ptrdiff_t>(y) * outPitch);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = row[x];
      const uint32_t a = opaque ? 255 : p >> 24;
      row[x] = (mul(a, col.a) << 24) | (mul((p >> 16) & 255, col.r) << 16) | (mul((p >> 8) & 255, col.g) << 8) |
               mul(p & 255, col.b);
    }
  }
  return true;
}

}  // namespace

uint32_t* SoftPath::lockScratch(int w, int h, int& pitch) {
  scratchUsed_ = frame_;
  if (!scratch_ || scratchW_ < w || scratchH_ < h) {
    if (scratch_) SDL_DestroyTexture(scratch_);
    scratchW_ = std::max(w, scratchW_);
    scratchH_ = std::max(h, scratchH_);
    scratch_ = SDL_CreateTexture(out_.r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, scratchW_, scratchH_);
    recount();
    if (!scratch_) {
      scratchW_ = scratchH_ = 0;
      return nullptr;
    }
  }
  const SDL_Rect area{0, 0, w, h};
  void* pixels = nullptr;
  // Locking waits for the draws already queued from it.
  if (SDL_LockTexture(scratch_, &area, &pixels, &pitch) != 0) return nullptr;
  return static_cast<uint32_t*>(pixels);
}

SDL_Texture* SoftPath::unlockScratch() {
  SDL_UnlockTexture(scratch_);
  return scratch_;
}

void SoftPath::recount() {
  auto count = [&](const char* key, SDL_Texture* t, int w, int h) {
    if (t)
      cache_.hold(key, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    else
      cache_.release(key);
  };
  count("scratch", scratch_, scratchW_, scratchH_);
  count("particle canvas", canvas_, canvasW_, canvasH_);
}

void SoftPath::drop() {
  for (SDL_Texture** t : {&scratch_, &canvas_})
    if (*t) SDL_DestroyTexture(*t), *t = nullptr;
  scratchW_ = scratchH_ = canvasW_ = canvasH_ = 0;
  recount();
}

void SoftPath::evict() {
  // The scratch texture grows to the largest picture drawn from it; unused
  // for a while, it goes.
  if (scratch_ && frame_ - scratchUsed_ > TextureCache::kUnusedFrames) drop();
  std::erase_if(turns_, [&](const auto& kv) { return kv.second.frame < frame_ - 1; });
}

Pic SoftPath::tinted(Pic t, SDL_Color col, float& fu, float& fv) {
  Uint32 format = 0;
  int access = 0, w = 0, h = 0;
  if (SDL_QueryTexture(t.tex, &format, &access, &w, &h) != 0 || access != SDL_TEXTUREACCESS_STREAMING) return {};
  const std::string key = "tint:" + std::to_string(t.id) + "~" + std::to_string(col.r) + "," + std::to_string(col.g) +
                          "," + std::to_string(col.b) + "," + std::to_string(col.a);
  fu = fv = 1;
  if (CacheId id = cache_.find(key)) return {cache_.texture(id), id};
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(t.tex, &mode);
  const bool opaqueSource = mode == SDL_BLENDMODE_NONE, opaque = opaqueSource && col.a == 255;
  // Kept once the same tint has held for two frames running; a fade makes a
  // new one each frame, tinted into the scratch texture for that draw alone.
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  void* pixels = nullptr;
  int pitch = 0;
  if (!t.id || !cache_.held(key) || !cache_.room(bytes, true)) {
    int outPitch = 0;
    uint32_t* out = lockScratch(w, h, outPitch);
    if (!out) return {};
    bool ok = SDL_LockTexture(t.tex, nullptr, &pixels, &pitch) == 0;
    ok = ok && tintInto(pixels, pitch, format, opaqueSource, w, h, col, out, outPitch);
    if (pixels) SDL_UnlockTexture(t.tex);
    SDL_UnlockTexture(scratch_);
    if (!ok) return {};
    SDL_SetTextureBlendMode(scratch_, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    fu = static_cast<float>(w) / static_cast<float>(scratchW_);
    fv = static_cast<float>(h) / static_cast<float>(scratchH_);
    return {scratch_, 0};
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return {};
  bool ok = SDL_LockTexture(t.tex, nullptr, &pixels, &pitch) == 0;
  ok = ok && tintInto(pixels, pitch, format, opaqueSource, w, h, col, static_cast<uint32_t*>(s->pixels), s->pitch);
  if (pixels) SDL_UnlockTexture(t.tex);
  if (!ok) {
    SDL_FreeSurface(s);
    return {};
  }
  SDL_Texture* made = target_.upload(s, opaque);
  if (!made) return {};
  return {made, cache_.add(key, made, bytes, t.id)};
}

namespace {

// The turned copies kept for the next frame or two alone: larger than a
// confetto, which costs less sampled again, and smaller than a burst over
// half the screen, whose making would hold up the frame it is made in.
constexpr size_t kHoldLeast = size_t{64} << 10, kHoldMost = size_t{1} << 20;

// Pixels a thread takes at least: a sample costs several times what laying
// a kept pixel over does.
constexpr int kSampledABand = 8000, kLaidABand = 65536;

// rows(r0, r1) over the rows of a w x h box, in bands side by side when it
// is large: each row depends on itself alone, so the bands change nothing.
void inBands(int w, int h, int pixelsABand, const std::function<void(int, int)>& rows) {
  const int bands = std::clamp(w * h / pixelsABand, 1, 16);
  sharedWorkers().run(bands, [&](int k) { rows(h * k / bands, h * (k + 1) / bands); });
}

}  // namespace

bool SoftPath::turnHolds(const std::string& look, double angle) {
  TurnSeen& seen = turns_[look];
  if (seen.frame != frame_) {
    seen.before = seen.frame == frame_ - 1 ? seen.angle : std::nan("");
    seen.frame = frame_;
    seen.angle = angle;
  }
  if (std::isnan(seen.before)) return false;
  return std::lround((2 * angle - seen.before) * 4) == std::lround(angle * 4);
}

bool SoftPath::turned(Pic t, const Vec2 s[4], float u0, float v0, float u1, float v1, SDL_Color col) {
  const Premultiplied* src = pixelsOf(t);
  if (!src) return false;
  const Vec2 e1 = s[1] - s[0], e2 = s[3] - s[0];
  const float x0 = std::min({s[0].x, s[1].x, s[2].x, s[3].x}), x1 = std::max({s[0].x, s[1].x, s[2].x, s[3].x});
  const float y0 = std::min({s[0].y, s[1].y, s[2].y, s[3].y}), y1 = std::max({s[0].y, s[1].y, s[2].y, s[3].y});
  target_.drew(x0, y0, x1, y1, static_cast<double>(e1.length()) * e2.length());
  if (x1 < 0 || y1 < 0 || x0 > static_cast<float>(out_.w) || y0 > static_cast<float>(out_.h))
    return true;  // off screen
  // Kept turned: the turn held to a quarter of a degree and the centre to
  // whole pixels (as the software renderer places a turned copy), so a
  // swaying or bobbing picture meets the few turns it takes again.
  const double angle = std::atan2(e1.y, e1.x) / kDegToRad;
  const long quarter = std::lround(angle * 4);
  const float delta = static_cast<float>((static_cast<double>(quarter) / 4 - angle) * kDegToRad);
  const Vec2 c = (s[0] + s[2]) * 0.5f;
  Vec2 d[4];
  float ex = 0, ey = 0;
  for (int i = 0; i < 4; ++i) {
    const Vec2 r = s[i] - c;
    d[i] = {r.x * std::cos(delta) - r.y * std::sin(delta), r.x * std::sin(delta) + r.y * std::cos(delta)};
    ex = std::max(ex, std::fabs(d[i].x));
    ey = std::max(ey, std::fabs(d[i].y));
  }
  const int bw = 2 * static_cast<int>(std::ceil(ex)) + 2, bh = 2 * static_cast<int>(std::ceil(ey)) + 2;
  char look[200];  // all but the turn
  std::snprintf(look, sizeof look, "turn:%llu|%ld|%ld|%d|%.5f,%.5f,%.5f,%.5f|%u", static_cast<unsigned long long>(t.id),
                std::lround(e1.length() * 2), std::lround(e2.length() * 2), e1.x * e2.y - e1.y * e2.x > 0, u0, v0, u1,
                v1,
                (static_cast<unsigned>(col.r) << 24) | (static_cast<unsigned>(col.g) << 16) |
                    (static_cast<unsigned>(col.b) << 8) | col.a);
  const std::string key = std::string(look) + "|" + std::to_string(quarter);
  Vec2 local[4];
  for (int i = 0; i < 4; ++i) local[i] = d[i] + Vec2{static_cast<float>(bw) / 2, static_cast<float>(bh) / 2};
  SDL_Rect to{static_cast<int>(std::lround(c.x)) - bw / 2, static_cast<int>(std::lround(c.y)) - bh / 2, bw, bh};
  // Kept once its size has held for two frames running (sizes in a tween
  // seldom do) and its turn recurs, or (some sizes) will be taken again
  // next frame as the turn goes at the pace of the last one: a still or
  // swaying picture, not one that spins on. Else sampled for this draw
  // alone, the same way.
  CacheId id = cache_.find(key);
  const bool sizeHeld = cache_.held(look);
  cache_.held(key);
  const bool recurs = cache_.recurs(key);
  const size_t bytes = static_cast<size_t>(bw) * static_cast<size_t>(bh) * 4;
  if (!id && sizeHeld && (recurs || (bytes >= kHoldLeast && bytes <= kHoldMost && turnHolds(look, angle))) &&
      cache_.room(bytes, true)) {
    auto made = std::make_unique<Premultiplied>();
    made->w = bw, made->h = bh;
    made->px.assign(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);
    inBands(bw, bh, kSampledABand, [&](int r0, int r1) {
      turnInto(*src, u0, v0, u1, v1, local, col, made->px.data() + static_cast<size_t>(r0 * bw), bw, 0, r0, bw,
               r1 - r0);
    });
    id = cache_.add(key, nullptr, bytes, t.id, std::move(made));
  }
  // Laid over what is drawn by the same sums whether kept or not, so the
  // two look exactly alike.
  const auto* kept = cache_.extra<Premultiplied>(id);
  // A copy made at another residue of the turn may be a pixel larger or smaller.
  if (kept) to = {to.x + to.w / 2 - kept->w / 2, to.y + to.h / 2 - kept->h / 2, kept->w, kept->h};
  Vec2 on[4];
  for (int i = 0; i < 4; ++i) on[i] = local[i] + Vec2{static_cast<float>(to.x), static_cast<float>(to.y)};
  return target_.overOutput(to, [&](uint32_t* first, int pitchPixels, int ox, int oy, int w, int h) {
    inBands(w, h, kept ? kLaidABand : kSampledABand, [&](int r0, int r1) {
      if (!kept) {
        turnInto(*src, u0, v0, u1, v1, on, col, first + static_cast<ptrdiff_t>(r0) * pitchPixels, pitchPixels, ox,
                 oy + r0, w, r1 - r0);
        return;
      }
      for (int y = r0; y < r1; ++y) {
        uint32_t* row = first + static_cast<ptrdiff_t>(y) * pitchPixels;
        const uint32_t* from = kept->px.data() + static_cast<size_t>(oy + y - to.y) * static_cast<size_t>(kept->w) +
                               static_cast<size_t>(ox - to.x);
        overRow(row, from, w);
      }
    });
  });
}

// The software renderer scales a picture drawn at another size than its
// texture's (a size bucket) pixel by pixel each frame, through a scratch
// surface, also before turning it. A picture that keeps its size for two
// frames running is scaled once into a texture of that size, which is then
// copied as it stands; the same linear scaling, so it looks the
// same. Sizes in a tween seldom hold.
SDL_Texture* SoftPath::fitted(Pic t, const SDL_Rect& src, int dw, int dh) {
  int tw = 0, th = 0;
  Uint32 format = 0;
  if (!t.id || SDL_QueryTexture(t.tex, &format, nullptr, &tw, &th) != 0) return nullptr;
  const std::string key = "fit:" + std::to_string(t.id) + ":" + std::to_string(src.x) + "," + std::to_string(src.y) +
                          "," + std::to_string(src.w) + "," + std::to_string(src.h) + ">" + std::to_string(dw) + "x" +
                          std::to_string(dh);
  if (CacheId id = cache_.find(key)) return cache_.texture(id);
  const size_t bytes = static_cast<size_t>(dw) * static_cast<size_t>(dh) * 4;
  if (!cache_.held(key) || !cache_.room(bytes, true)) return nullptr;
  SDL_Texture* f = SDL_CreateTexture(out_.r, format, SDL_TEXTUREACCESS_TARGET, dw, dh);
  if (!f) return nullptr;
  SDL_Texture* was = SDL_GetRenderTarget(out_.r);
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetTextureBlendMode(t.tex, &mode);
  SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(t.tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(t.tex, 255);
  SDL_SetTextureBlendMode(f, SDL_BLENDMODE_NONE);
  SDL_SetRenderTarget(out_.r, f);
  SDL_RenderCopy(out_.r, t.tex, &src, nullptr);
  target_.backTo(was);
  SDL_SetTextureBlendMode(t.tex, mode);
  SDL_SetTextureBlendMode(f, mode);
  cache_.add(key, f, bytes, t.id);
  return f;
}

}  // namespace pw::render
