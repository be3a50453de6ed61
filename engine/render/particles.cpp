// Particles on the software path, rasterised here instead of by SDL: SDL's
// software renderer turns each picture through a rotated copy of its own,
// which costs far more than sampling it. Every particle of an overlay goes
// into one premultiplied buffer in horizontal bands, the bands shared out
// over worker threads, and only the tiles particles touch are cleared,
// drawn and handed to SDL, from one streaming texture.
#include <SDL.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/internal.h"
#include "engine/render/soft_path.h"
#include "engine/render/workers.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/particles.h"

namespace pw {

namespace {

// Bands of rows are the threads' work; a band's tiles are what is cleared,
// drawn and copied.
constexpr int kBand = 16, kTile = 64;

// A picture at one raster size, premultiplied, with a clear texel round it
// so that bilinear sampling may read one past any edge.
struct Sprite : render::CacheExtra {
  int w = 0, h = 0;  // without the border; 0 when it could not be rasterised
  std::vector<uint32_t> px;
};

// One particle on screen, ready to rasterise.
struct Quad {
  Vec2 c;                          // centre
  float i00, i01, i10, i11;        // screen offset from the centre -> (s, t), each -1..1 across
  int x0, y0, x1, y1;              // pixel bounds in the region, half-open
  const Sprite* sprite = nullptr;  // null: a strip of one colour
  uint32_t colour = 0;             // a strip's, premultiplied
  uint32_t alpha = 256;            // a picture's fade, 0..256
  float hx = 0, hy = 0;            // a strip's half sides in pixels, for its feathered edge
};

// Pixel columns [a, b) of a row where a linear function of the column,
// f0 + df * x at pixel centres, lies strictly between lo and hi.
void span(float f0, float df, float lo, float hi, int& a, int& b) {
  if (std::fabs(df) < 1e-7f) {
    if (f0 <= lo || f0 >= hi) b = a;
    return;
  }
  float xa = (lo - f0) / df, xb = (hi - f0) / df;
  if (xa > xb) std::swap(xa, xb);
  a = std::max(a, static_cast<int>(std::floor(xa)) + 1);
  b = std::min(b, static_cast<int>(std::ceil(xb)));
}

// One bilinear sample of four premultiplied texels, weights 0..255 across
// and down, scaled by alpha (0..256), laid under the front pixel.
#ifdef __SSE2__
inline uint32_t sampleUnder(uint32_t front, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t wu,
                            uint32_t wv, uint32_t alpha) {
  const __m128i zero = _mm_setzero_si128();
  __m128i top = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p00)), zero);
  top = _mm_unpacklo_epi64(top, _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p01)), zero));
  __m128i bot = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p10)), zero);
  bot = _mm_unpacklo_epi64(bot, _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p11)), zero));
  // Down first, with the fade folded into the weights; then across.
  auto w16 = [](uint32_t w) { return _mm_set1_epi16(static_cast<short>(w)); };
  __m128i col =
      _mm_add_epi16(_mm_mullo_epi16(top, w16((256 - wv) * alpha >> 8)), _mm_mullo_epi16(bot, w16(wv * alpha >> 8)));
  col = _mm_srli_epi16(col, 8);
  __m128i across = _mm_set_epi16(static_cast<short>(wu), static_cast<short>(wu), static_cast<short>(wu),
                                 static_cast<short>(wu), static_cast<short>(256 - wu), static_cast<short>(256 - wu),
                                 static_cast<short>(256 - wu), static_cast<short>(256 - wu));
  col = _mm_mullo_epi16(col, across);
  col = _mm_srli_epi16(_mm_add_epi16(col, _mm_srli_si128(col, 8)), 8);
  // Under the front: weighted by what the front leaves (256 - its alpha, so opaque leaves nothing).
  col = _mm_srli_epi16(_mm_mullo_epi16(col, w16(256 - (front >> 24))), 8);
  col = _mm_packus_epi16(col, zero);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_adds_epu8(col, _mm_cvtsi32_si128(static_cast<int>(front)))));
}
#else
inline uint32_t sampleUnder(uint32_t front, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t wu,
                            uint32_t wv, uint32_t alpha) {
  return render::over(render::scale256(render::lerp(render::lerp(p00, p01, wu), render::lerp(p10, p11, wu), wv), alpha),
                      front);
}
#endif

// One colour laid under n front pixels.
void solidUnder(uint32_t* row, int n, uint32_t colour) {
  int x = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
  const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
  auto two = [&](__m128i f16) {
    __m128i fa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(f16, 0xff), 0xff);
    return _mm_srli_epi16(_mm_mullo_epi16(c16, _mm_sub_epi16(full, fa)), 8);
  };
  for (; x + 4 <= n; x += 4) {
    __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    __m128i add = _mm_packus_epi16(two(_mm_unpacklo_epi8(f, zero)), two(_mm_unpackhi_epi8(f, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_adds_epu8(add, f));
  }
#endif
  for (; x < n; ++x) row[x] = render::over(colour, row[x]);
}

void pictureRow(const Quad& q, uint32_t* row, int y, int ox, int oy) {
  const Sprite& sp = *q.sprite;
  // Texel coordinates (texel centres at +0.5) of the pixel centre at column x.
  float dy = static_cast<float>(y + oy) + 0.5f - q.c.y;
  float dx0 = static_cast<float>(ox) + 0.5f - q.c.x;
  float s0 = q.i00 * dx0 + q.i01 * dy, t0 = q.i10 * dx0 + q.i11 * dy;
  float hw = 0.5f * static_cast<float>(sp.w), hh = 0.5f * static_cast<float>(sp.h);
  // Rows of the picture run down from its top edge, t = 1.
  float u0 = (s0 + 1) * hw - 0.5f, du = q.i00 * hw;
  float v0 = (1 - t0) * hh - 0.5f, dv = -q.i10 * hh;
  int a = q.x0, b = q.x1;
  span(u0, du, -1.f, static_cast<float>(sp.w), a, b);
  span(v0, dv, -1.f, static_cast<float>(sp.h), a, b);
  if (a >= b) return;
  auto fixed = [](float v) { return static_cast<int32_t>(v * 65536.f + (v < 0 ? -0.5f : 0.5f)); };
  int32_t u = fixed(u0 + du * static_cast<float>(a)), v = fixed(v0 + dv * static_cast<float>(a));
  int32_t du16 = fixed(du), dv16 = fixed(dv);
  const int stride = sp.w + 2;
  const uint32_t* base = sp.px.data() + stride + 1;
  for (int x = a; x < b; ++x, u += du16, v += dv16) {
    uint32_t front = row[x];
    if (front >= 0xff000000u) continue;
    int iu = std::clamp(u >> 16, -1, sp.w - 1), iv = std::clamp(v >> 16, -1, sp.h - 1);
    const uint32_t* p = base + iv * stride + iu;
    uint32_t p00 = p[0], p01 = p[1], p10 = p[stride], p11 = p[stride + 1];
    if ((p00 | p01 | p10 | p11) == 0) continue;
    uint32_t wu = (static_cast<uint32_t>(u) >> 8) & 255u, wv = (static_cast<uint32_t>(v) >> 8) & 255u;
    row[x] = sampleUnder(front, p00, p01, p10, p11, wu, wv, q.alpha);
  }
}

void stripRow(const Quad& q, uint32_t* row, int y, int ox, int oy) {
  float dy = static_cast<float>(y + oy) + 0.5f - q.c.y;
  float dx0 = static_cast<float>(ox) + 0.5f - q.c.x;
  float s0 = q.i00 * dx0 + q.i01 * dy, t0 = q.i10 * dx0 + q.i11 * dy;
  // Half a pixel past each side feathers the edge; inside that, the strip is solid.
  float ms = 1 + 0.5f / q.hx, mt = 1 + 0.5f / q.hy;
  int a = q.x0, b = q.x1;
  span(s0, q.i00, -ms, ms, a, b);
  span(t0, q.i10, -mt, mt, a, b);
  if (a >= b) return;
  int ia = a, ib = b;
  span(s0, q.i00, -(2 - ms), 2 - ms, ia, ib);
  span(t0, q.i10, -(2 - mt), 2 - mt, ia, ib);
  if (ia >= ib) ia = ib = b;
  auto edge = [&](int x) {
    float s = s0 + q.i00 * static_cast<float>(x), t = t0 + q.i10 * static_cast<float>(x);
    float cover =
        std::clamp((1 - std::fabs(s)) * q.hx + 0.5f, 0.f, 1.f) * std::clamp((1 - std::fabs(t)) * q.hy + 0.5f, 0.f, 1.f);
    row[x] = render::over(render::scale256(q.colour, static_cast<uint32_t>(cover * 256.f + 0.5f)), row[x]);
  };
  for (int x = a; x < ia; ++x) edge(x);
  solidUnder(row + ia, ib - ia, q.colour);
  for (int x = ib; x < b; ++x) edge(x);
}

// Each run [t, e) of touched tiles in a band.
template <class F> void eachRun(const uint8_t* tiles, int n, F f) {
  for (int t = 0; t < n;) {
    if (!tiles[t]) {
      ++t;
      continue;
    }
    int e = t;
    while (e < n && tiles[e]) ++e;
    f(t, e);
    t = e;
  }
}

}  // namespace

bool render::SoftPath::particles(const SceneObject& obj) {
  const ParticleOverlay& po = *obj.particles;
  Affine m = obj.worldMatrix();
  Vec2 scale = m.scale();

  // Each picture at each raster size this frame draws it, the new ones
  // rasterised side by side.
  struct Use {
    std::string key;
    Sprite* sprite;
  };
  std::unordered_map<int, Use> uses;  // picture * 8192 + raster size
  std::vector<render::Raster> fresh;
  auto useOf = [&](const Particle& p) -> Use* {
    if (p.picture < 0 || static_cast<size_t>(p.picture) >= po.pictures.size()) return nullptr;
    int px = std::clamp(render::particlePixels(p, scale), 1, 4096);
    auto [it, added] = uses.try_emplace(p.picture * 8192 + px);
    if (added) {
      render::Raster pend;
      if (!pictures_.raster(po.pictures[static_cast<size_t>(p.picture)], px, px, pend)) {
        it->second.sprite = nullptr;
        return nullptr;
      }
      it->second.key = "sprite:" + pend.key;
      it->second.sprite = cache_.extra<Sprite>(cache_.find(it->second.key));
      if (!it->second.sprite &&
          std::none_of(fresh.begin(), fresh.end(), [&](const render::Raster& f) { return f.key == pend.key; }))
        fresh.push_back(std::move(pend));
    }
    return &it->second;
  };
  const std::vector<Particle>& all = po.particles();
  std::vector<Use*> useAt(all.size());
  for (size_t i = 0; i < all.size(); ++i) useAt[i] = useOf(all[i]);
  if (!fresh.empty()) {
    std::vector<render::Raster*> todo;
    for (render::Raster& f : fresh) todo.push_back(&f);
    pictures_.rasteriseAll(todo);
    for (render::Raster& f : fresh) {
      auto made = std::make_unique<Sprite>();
      Sprite& sp = *made;
      render::Premultiplied pm = f.surface ? render::premultiply(f.surface) : render::Premultiplied{};
      if (pm.w == 0) {
        log().warnOnce("pic:" + f.file, "cannot rasterise picture " + f.file + ": " + f.error);
      } else {
        sp.w = pm.w;
        sp.h = pm.h;
        sp.px.assign(static_cast<size_t>(sp.w + 2) * static_cast<size_t>(sp.h + 2), 0);
        for (int y = 0; y < sp.h; ++y)
          std::copy_n(pm.px.begin() + static_cast<ptrdiff_t>(y) * sp.w, sp.w,
                      sp.px.begin() + static_cast<ptrdiff_t>(y + 1) * (sp.w + 2) + 1);
      }
      if (f.surface) SDL_FreeSurface(f.surface);
      f.surface = nullptr;
      const size_t bytes = sp.px.size() * 4;
      cache_.room(bytes);
      cache_.add("sprite:" + f.key, nullptr, bytes, 0, std::move(made));
    }
    for (auto& [k, u] : uses)
      if (!u.key.empty() && !u.sprite) u.sprite = cache_.extra<Sprite>(cache_.find(u.key));
  }

  // Pictures first, strips over them, each in the overlay's order; made in
  // chunks side by side, joined in order.
  std::vector<uint32_t> order;
  order.reserve(all.size());
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < all.size(); ++i)
      if ((all[i].picture < 0) == (pass == 1)) order.push_back(static_cast<uint32_t>(i));
  struct Part {
    std::vector<Quad> quads;
    int x0, y0, x1, y1;
    double covered = 0;
  };
  constexpr size_t kChunk = 1024;
  std::vector<Part> parts((order.size() + kChunk - 1) / kChunk);
  auto build = [&](int c) {
    Part& part = parts[static_cast<size_t>(c)];
    part.x0 = out_.w, part.y0 = out_.h, part.x1 = 0, part.y1 = 0;
    size_t end = std::min(order.size(), (static_cast<size_t>(c) + 1) * kChunk);
    part.quads.reserve(end - static_cast<size_t>(c) * kChunk);
    for (size_t j = static_cast<size_t>(c) * kChunk; j < end; ++j) {
      const Particle& p = all[order[j]];
      render::ParticleQuad pq = render::particleQuad(p, m, static_cast<float>(out_.h));
      Quad q;
      if (p.picture >= 0) {
        const Use* u = useAt[order[j]];
        if (!u || !u->sprite || u->sprite->w == 0) continue;
        q.sprite = u->sprite;
        q.alpha = static_cast<uint32_t>(std::lround(clamp01(pq.color.a) * 256.f));
      } else {
        SDL_Color col = render::toSdl(pq.color);
        uint32_t rgb = (uint32_t{col.r} << 16) | (uint32_t{col.g} << 8) | col.b;
        q.colour = render::scale256((uint32_t{col.a} << 24) | rgb, col.a + (col.a >> 7u));
        q.colour = (q.colour & 0x00ffffffu) | (uint32_t{col.a} << 24);
      }
      if ((q.sprite ? q.alpha : q.colour >> 24) == 0) continue;
      const Vec2* k = pq.corners;
      q.c = (k[0] + k[2]) * 0.5f;
      Vec2 ax = (k[1] - k[0]) * 0.5f, ay = (k[3] - k[0]) * 0.5f;
      float det = ax.x * ay.y - ax.y * ay.x;
      if (std::fabs(det) < 1e-6f) continue;
      q.i00 = ay.y / det, q.i01 = -ay.x / det, q.i10 = -ax.y / det, q.i11 = ax.x / det;
      q.hx = ax.length(), q.hy = ay.length();
      // One pixel past the corners holds the sampled or feathered edge.
      float x0 = std::min({k[0].x, k[1].x, k[2].x, k[3].x}) - 1, x1 = std::max({k[0].x, k[1].x, k[2].x, k[3].x}) + 1;
      float y0 = std::min({k[0].y, k[1].y, k[2].y, k[3].y}) - 1, y1 = std::max({k[0].y, k[1].y, k[2].y, k[3].y}) + 1;
      q.x0 = std::max(0, static_cast<int>(std::floor(x0)));
      q.y0 = std::max(0, static_cast<int>(std::floor(y0)));
      q.x1 = std::min(out_.w, static_cast<int>(std::ceil(x1)));
      q.y1 = std::min(out_.h, static_cast<int>(std::ceil(y1)));
      if (q.x0 >= q.x1 || q.y0 >= q.y1) continue;
      part.x0 = std::min(part.x0, q.x0), part.y0 = std::min(part.y0, q.y0);
      part.x1 = std::max(part.x1, q.x1), part.y1 = std::max(part.y1, q.y1);
      part.covered += static_cast<double>(q.x1 - q.x0) * (q.y1 - q.y0);
      part.quads.push_back(q);
    }
  };
  render::sharedWorkers().run(static_cast<int>(parts.size()), build);
  std::vector<Quad> quads;
  quads.reserve(order.size());
  int rx0 = out_.w, ry0 = out_.h, rx1 = 0, ry1 = 0;
  double covered = 0;
  for (Part& part : parts) {
    quads.insert(quads.end(), part.quads.begin(), part.quads.end());
    rx0 = std::min(rx0, part.x0), ry0 = std::min(ry0, part.y0), rx1 = std::max(rx1, part.x1),
    ry1 = std::max(ry1, part.y1);
    covered += part.covered;
  }
  // Within the box being drawn, only the particles' part of it.
  if (const render::Box* clip = target_.clip()) {
    rx0 = std::max(rx0, clip->x0), ry0 = std::max(ry0, clip->y0);
    rx1 = std::min(rx1, clip->x1), ry1 = std::min(ry1, clip->y1);
    std::erase_if(quads, [&](Quad& q) {
      q.x0 = std::max(q.x0, rx0), q.y0 = std::max(q.y0, ry0), q.x1 = std::min(q.x1, rx1), q.y1 = std::min(q.y1, ry1);
      return q.x0 >= q.x1 || q.y0 >= q.y1;
    });
  }
  if (quads.empty() || rx0 >= rx1 || ry0 >= ry1) return true;

  int tilesX = (rx1 - rx0 + kTile - 1) / kTile, bands = (ry1 - ry0 + kBand - 1) / kBand;
  // Which tiles anything touches, and which particles each band meets, last first.
  std::vector<uint8_t> used(static_cast<size_t>(tilesX) * static_cast<size_t>(bands), 0);
  std::vector<std::vector<uint32_t>> meets(static_cast<size_t>(bands));
  for (size_t i = quads.size(); i-- > 0;) {
    Quad& q = quads[i];
    q.x0 -= rx0, q.x1 -= rx0, q.y0 -= ry0, q.y1 -= ry0;
    for (int b = q.y0 / kBand; b <= (q.y1 - 1) / kBand; ++b) {
      std::fill_n(used.begin() + b * tilesX + q.x0 / kTile, (q.x1 - 1) / kTile - q.x0 / kTile + 1, 1);
      meets[static_cast<size_t>(b)].push_back(static_cast<uint32_t>(i));
    }
  }

  SDL_Surface* out = target_.lockOutput();
  if (!out && (!canvas_ || canvasW_ != out_.w || canvasH_ != out_.h)) {
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ = SDL_CreateTexture(out_.r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, out_.w, out_.h);
    canvasW_ = canvas_ ? out_.w : 0, canvasH_ = canvas_ ? out_.h : 0;
    recount();
    if (!canvas_) {
      log().warnOnce("particle-canvas", std::string("no texture for particles: ") + SDL_GetError());
      return false;
    }
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
  }
  SDL_Rect region{rx0, ry0, rx1 - rx0, ry1 - ry0};
  auto runRect = [&](int b, int t, int e) {
    return SDL_Rect{rx0 + t * kTile, ry0 + b * kBand, std::min(region.w, e * kTile) - t * kTile,
                    std::min(region.h, (b + 1) * kBand) - b * kBand};
  };
  void* pixels = nullptr;
  int pitch = 0;
  if (out) {
    pitch = out->pitch;
    pixels = static_cast<uint8_t*>(out->pixels) + static_cast<ptrdiff_t>(ry0) * pitch + static_cast<ptrdiff_t>(rx0) * 4;
  } else if (SDL_LockTexture(canvas_, &region, &pixels, &pitch) != 0) {
    return false;
  }

  // What is drawn under the particles, read into the texture they go to,
  // so that it is copied back as it stands instead of blended pixel by pixel.
  for (int b = 0; b < bands && !out; ++b)
    eachRun(&used[static_cast<size_t>(b) * static_cast<size_t>(tilesX)], tilesX, [&](int t, int e) {
      SDL_Rect r = runRect(b, t, e);
      SDL_RenderReadPixels(out_.r, &r, SDL_PIXELFORMAT_ARGB8888,
                           static_cast<uint8_t*>(pixels) + (r.y - ry0) * pitch + (r.x - rx0) * 4, pitch);
    });

  auto band = [&](int b) {
    int y0 = b * kBand, y1 = std::min(region.h, y0 + kBand);
    const uint8_t* tiles = &used[static_cast<size_t>(b) * static_cast<size_t>(tilesX)];
    thread_local std::vector<uint32_t> sum;
    sum.resize(static_cast<size_t>(region.w) * kBand);
    auto row = [&](int y) { return sum.data() + static_cast<size_t>(y - y0) * static_cast<size_t>(region.w); };
    eachRun(tiles, tilesX, [&](int t, int e) {
      for (int y = y0; y < y1; ++y) std::fill(row(y) + t * kTile, row(y) + std::min(region.w, e * kTile), 0u);
    });
    // Front to back, each particle under those drawn after it: a pixel
    // already opaque takes nothing more, and most are after a layer or two.
    for (uint32_t i : meets[static_cast<size_t>(b)]) {
      const Quad& q = quads[i];
      for (int y = std::max(q.y0, y0); y < std::min(q.y1, y1); ++y)
        (q.sprite ? pictureRow : stripRow)(q, row(y), y, rx0, ry0);
    }
    eachRun(tiles, tilesX, [&](int t, int e) {
      int x0 = t * kTile, x1 = std::min(region.w, e * kTile);
      for (int y = y0; y < y1; ++y)
        render::overRow(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch) + x0, row(y) + x0,
                        x1 - x0);
    });
  };
  // A small overlay is not worth waking the helpers for.
  if (covered < 64.0 * 1024)
    for (int b = 0; b < bands; ++b) band(b);
  else
    render::sharedWorkers().run(bands, band);
  if (out)
    target_.unlockOutput(out);
  else
    SDL_UnlockTexture(canvas_);

  for (int b = 0; b < bands; ++b)
    eachRun(&used[static_cast<size_t>(b) * static_cast<size_t>(tilesX)], tilesX, [&](int t, int e) {
      SDL_Rect r = runRect(b, t, e);
      if (!out) SDL_RenderCopy(out_.r, canvas_, &r, &r);
      target_.drew(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.w),
                   static_cast<float>(r.y + r.h), static_cast<double>(r.w) * r.h);
    });
  return true;
}

}  // namespace pw
