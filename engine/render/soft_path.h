// The software path's own drawing, where SDL's software renderer would build
// a new surface or blend pixel by pixel on every draw: a turned picture
// sampled from its pixels and laid over what is drawn by our own sums, the
// turns that hold kept; a tinted one tinted once into a texture of its own;
// one drawn at another size than its texture's scaled once to it; and a
// particle overlay rasterised on the CPU all together (particles.cpp). What
// it makes is kept in the texture cache, under the two-frame rule; it draws
// onto the frame through SoftTarget, which the renderer is.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/cache.h"
#include "engine/render/damage.h"
#include "engine/render/kept_frame.h"
#include "pollywick/math.h"

struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;
struct SDL_Color;

namespace pw {
class SceneObject;
}

namespace pw::render {
class PictureStore;

// A texture in the cache: what copies made from it name as their source.
struct Pic {
  SDL_Texture* tex = nullptr;
  CacheId id = 0;
  explicit operator bool() const { return tex != nullptr; }
};

// A texture's pixels with their alpha multiplied in (0xAARRGGBB), what a
// turned picture is sampled from.
struct Premultiplied : CacheExtra {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
};

// What the software path draws onto: the frame being drawn.
class SoftTarget {
 public:
  virtual ~SoftTarget() = default;
  // paint(first, pitch, x0, y0, w, h) changes in place the w x h pixels
  // (0xAARRGGBB) from first, whose top-left lies at (x0, y0) on screen.
  using Paint = std::function<void(uint32_t* first, int pitchPixels, int x0, int y0, int w, int h)>;
  // Our own pixels laid over the box `to` of what is being drawn, within the
  // output and the box being redrawn; false when they cannot be read.
  virtual bool overOutput(const SDL_Rect& to, const Paint& paint) = 0;
  // A draw's destination, of the given area within the bounds, for the
  // frame's count of pixels drawn.
  virtual void drew(float x0, float y0, float x1, float y1, double area) = 0;
  // Back to a render target after drawing into another, with the clip of the box being drawn.
  virtual void backTo(SDL_Texture* target) = 0;
  // A texture of a surface (freed), in the format the output draws fastest.
  virtual SDL_Texture* upload(SDL_Surface* s, bool opaque) = 0;
  // The output's own pixels, locked, where the frame is drawn straight onto
  // them, with everything queued before drawn; null where it is not.
  virtual SDL_Surface* lockOutput() = 0;
  virtual void unlockOutput(SDL_Surface* out) = 0;
  // The box being drawn; null: all of the output.
  virtual const Box* clip() const = 0;
};

class SoftPath {
 public:
  SoftPath(TextureCache& cache, PictureStore& pictures, SoftTarget& target)
      : cache_(cache), pictures_(pictures), target_(target) {}
  ~SoftPath() { drop(); }
  SoftPath(const SoftPath&) = delete;
  SoftPath& operator=(const SoftPath&) = delete;

  // A new frame on this output.
  void beginFrame(const Output& o, long frame) {
    out_ = o;
    frame_ = frame;
  }

  // t over the screen quad s (corners as texturedQuad takes them), showing
  // [u0, u1] x [v0, v1] of it, tinted: sampled from its pixels, the turn
  // held to a quarter of a degree. False when its pixels cannot be read
  // (then draw it as before).
  bool turned(Pic t, const Vec2 s[4], float u0, float v0, float u1, float v1, SDL_Color col);
  // t with a colour and alpha multiplied in, made once. Null where t cannot
  // be read. A tint that has not held, or finds no room, is made in the
  // scratch texture for one draw: then its id is 0 and fu, fv scale texture
  // coordinates onto it.
  Pic tinted(Pic t, SDL_Color col, float& fu, float& fv);
  // The part src of t scaled once to dw x dh; null until it has been asked
  // for two frames running, or past the budget.
  SDL_Texture* fitted(Pic t, const SDL_Rect& src, int dw, int dh);
  // Every particle of obj's overlay, its pictures rasterised here; false
  // leaves them to be drawn one by one.
  bool particles(const SceneObject& obj);

  // The top-left w x h of the scratch texture, locked for writing
  // (0xAARRGGBB), for what is drawn for one draw alone; null where it cannot be.
  uint32_t* lockScratch(int w, int h, int& pitch);
  // Unlocks it; the texture to copy from.
  SDL_Texture* unlockScratch();

  // What no frame used for a while goes.
  void evict();
  // The scratch texture and the particles' canvas, with the renderer about
  // to go or the cache cleared.
  void drop();

 private:
  const Premultiplied* pixelsOf(Pic t);
  // Whether a turned picture of this look, now at angle, takes the same
  // quarter of a degree next frame if it turns as it did since the last.
  bool turnHolds(const std::string& look, double angle);
  // Counts the scratch texture and the canvas in the cache's budget.
  void recount();

  TextureCache& cache_;
  PictureStore& pictures_;
  SoftTarget& target_;
  Output out_;
  long frame_ = 0;
  struct TurnSeen {
    long frame = -1;
    double angle = 0, before = 0;  // before: the frame before's, NaN when not drawn then
  };
  std::unordered_map<std::string, TurnSeen> turns_;
  SDL_Texture* scratch_ = nullptr;
  int scratchW_ = 0, scratchH_ = 0;
  long scratchUsed_ = 0;
  SDL_Texture* canvas_ = nullptr;  // the output's size: particles not drawn straight onto it
  int canvasW_ = 0, canvasH_ = 0;
};

}  // namespace pw::render
