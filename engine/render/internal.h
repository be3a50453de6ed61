// Helpers shared by the renderer's files: colour conversion, size buckets,
// triangle batches and the textured quad every picture and label goes through.
#pragma once
#include <SDL.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/render.h"
#include "pollywick/math.h"

namespace pw {
struct Particle;
struct Stroke;
struct Painting;
}  // namespace pw

namespace pw::render {

// Rasterise at a size rounded up to 1/8 of an octave, so a squash or a scale
// tween reuses a few textures instead of making one per frame.
int bucket(float v);

SDL_Color toSdl(Color c);

// A PNG or JPEG through SDL_image, once its header's size has been checked:
// the decoder allocates what the header claims before it reads a pixel, so a
// few bytes claiming 60000 x 60000 would take gigabytes. Null with why.
SDL_Surface* loadPicture(const std::string& file, std::string& why);
// Why a PNG's bytes are not whole (a part fails its checksum, the file ends
// early); "" when they look whole. Checked before the decoder sees them,
// which would print its own line beside our warning.
std::string pngDamage(const std::string& png);

// A surface as PNG bytes in memory.
bool encodePng(SDL_Surface* s, std::string& png, std::string& error);

struct Geometry {
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  void vertex(Vec2 p, SDL_Color c, float u = 0, float w = 0) { v.push_back({{p.x, p.y}, c, {u, w}}); }
  void tri(int a, int b, int c) { idx.insert(idx.end(), {a, b, c}); }
  // A band of half-width hw from a to b (nothing when they meet), and a disc:
  // together, lines with round joints.
  void segment(Vec2 a, Vec2 b, float hw, SDL_Color c);
  void disc(Vec2 centre, float r, int sides, SDL_Color c);
  void draw(SDL_Renderer* r, DrawnPixels& d, SDL_Texture* t);
  // Into a texture off screen: no pixels of the output.
  void draw(SDL_Renderer* r, SDL_Texture* t) {
    DrawnPixels none;
    draw(r, none, t);
  }
};

// Opaque pictures are drawn unblended, which is faster; one drawn see-through
// (fading, or as a shadow) blends for that draw.
class SeeThrough {
 public:
  SeeThrough(SDL_Texture* t, Uint8 alpha) {
    SDL_BlendMode m;
    if (alpha < 255 && SDL_GetTextureBlendMode(t, &m) == 0 && m == SDL_BLENDMODE_NONE) {
      t_ = t;
      SDL_SetTextureBlendMode(t_, SDL_BLENDMODE_BLEND);
    }
  }
  ~SeeThrough() {
    if (t_) SDL_SetTextureBlendMode(t_, SDL_BLENDMODE_NONE);
  }
  SeeThrough(const SeeThrough&) = delete;
  SeeThrough& operator=(const SeeThrough&) = delete;

 private:
  SDL_Texture* t_ = nullptr;
};

// What a rounded rectangle or ellipse looks like on screen, in pixels: its
// cached texture is made from this alone. The shadow (clear when none) sits at
// sx, sy (rows downward) under the fill; the fill is opaque, and a see-through
// shape is drawn with its alpha.
struct ShapeLook {
  bool ellipse = false;
  float w = 0, h = 0, r = 0;
  SDL_Color fill{255, 255, 255, 255};
  float sx = 0, sy = 0;
  SDL_Color shadow{0, 0, 0, 0};
  struct Frame {
    float left = 0, top = 0;  // where the shape starts in the texture
    int tw = 0, th = 0;       // the texture's size
  };
  Frame frame() const;
  std::string key() const;
};
SDL_Surface* rasteriseShape(const ShapeLook& k);

// A stroke's points from `from` on, scaled from page pixels, as quads with round joints.
void strokeGeometry(const Stroke& s, size_t from, float scale, Geometry& g);
// The first record after the last clear: nothing before it shows.
size_t lastClear(const Painting& p);
// Stamps rasterised on the calling thread, so a save can draw off the main one.
void drawPainting(SDL_Renderer* r, const Painting& p, size_t from, size_t to, float scale);
// Where a stamp's picture of this width/height goes on the page: fitted in
// the square of its size, centred on its point.
SDL_FRect stampRect(const Stroke& s, float aspect, float scale);

// A particle on screen: its corners from its bottom-left, anticlockwise in its
// own frame (the picture's top edge runs from corner 3 to 2), and its colour
// faded out over the last quarter of its life.
struct ParticleQuad {
  Vec2 corners[4];
  Color color;
};
ParticleQuad particleQuad(const Particle& p, const Affine& world, float outputHeight);
// The pixels a particle's picture is rasterised at.
int particlePixels(const Particle& p, Vec2 scale);

// Pixels are 0xAARRGGBB. Two channels at a time: the red-blue and
// alpha-green pairs each fit a 32-bit word with room to spare.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t w) {  // w in 0..256
  uint32_t rb = (((a & 0xff00ffu) * (256 - w) + (b & 0xff00ffu) * w) >> 8) & 0xff00ffu;
  uint32_t ag = (((a >> 8) & 0xff00ffu) * (256 - w) + ((b >> 8) & 0xff00ffu) * w) & 0xff00ff00u;
  return rb | ag;
}

// Premultiplied front over back, back's weight rounded exactly.
inline uint32_t over(uint32_t back, uint32_t front) {
  uint32_t inv = 255 - (front >> 24);
  uint32_t rb = (back & 0xff00ffu) * inv + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
  uint32_t ag = ((back >> 8) & 0xff00ffu) * inv + 0x800080u;
  ag = (ag + ((ag >> 8) & 0xff00ffu)) & 0xff00ff00u;
  return front + (rb | ag);
}

inline uint32_t scale256(uint32_t c, uint32_t a) {  // a in 0..256
  return ((((c & 0xff00ffu) * a) >> 8) & 0xff00ffu) | ((((c >> 8) & 0xff00ffu) * a) & 0xff00ff00u);
}

// Premultiplied front over back, back's weight (256 - front's alpha) / 256:
// what overRow does four pixels at a time, the same to the last bit.
inline uint32_t overQuick(uint32_t back, uint32_t front) { return scale256(back, 256 - (front >> 24)) + front; }

// n premultiplied front pixels laid over dst, as overQuick lays each.
inline void overRow(uint32_t* dst, const uint32_t* front, int n) {
  int x = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
  auto two = [&](__m128i back16, __m128i front16) {
    __m128i fa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(front16, 0xff), 0xff);
    return _mm_srli_epi16(_mm_mullo_epi16(back16, _mm_sub_epi16(full, fa)), 8);
  };
  for (; x + 4 <= n; x += 4) {
    __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(front + x));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
    __m128i back = _mm_packus_epi16(two(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(f, zero)),
                                    two(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(f, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_adds_epu8(back, f));
  }
#endif
  for (; x < n; ++x) dst[x] = overQuick(dst[x], front[x]);
}

// A surface's pixels, alpha multiplied in.
Premultiplied premultiply(SDL_Surface* s);
// The part [u0, u1] x [v0, v1] of a picture over the screen quad s (corners as
// texturedQuad takes them), tinted (colour and alpha multiplied in), laid over
// ow x oh pixels of out (0xAARRGGBB, premultiplied over) whose first pixel
// lies at (ox, oy) on screen. `vector` false: a pixel at a time, the same
// pixels (what the vector sums are checked against).
void turnInto(const Premultiplied& src, float u0, float v0, float u1, float v1, const Vec2 s[4], SDL_Color tint,
              uint32_t* out, int pitchPixels, int ox, int oy, int ow, int oh, bool vector = true);

// A texture over a screen rectangle given by its four corners (rotated and
// scaled, never skewed), showing [u0, u1] x [v0, v1] of it.
void texturedQuad(SDL_Renderer* r, DrawnPixels& d, SDL_Texture* t, const Vec2 s[4], float u0, float v0, float u1,
                  float v1, SDL_Color col);

}  // namespace pw::render
