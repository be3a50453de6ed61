// Rendering over an SDL renderer: the accelerated driver first, the software
// one as fallback, and a software renderer on a memory surface for headless
// runs. Draws the scene tree in sibling order; rasterises SVG pictures at the
// size they are drawn; shows the last frame again while nothing drawable
// changed; saves any frame to PNG. The work is split by job over render*.cpp.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct _TTF_Font;

namespace pw {

class SceneObject;
struct Image;
struct Particle;
struct Text;
struct Stroke;

class Renderer {
 public:
  Renderer();
  ~Renderer();
  // Window mode; software forces the software renderer.
  bool init(SDL_Window* window, bool software);
  // Headless: a software renderer drawing into memory.
  bool initHeadless(int w, int h);
  void resizeHeadless(int w, int h);
  void shutdown();

  int width() const { return w_; }
  int height() const { return h_; }
  void updateOutputSize();
  const std::string& driverName() const { return driver_; }
  bool accelerated() const { return accelerated_; }

  void draw(SceneObject& root);
  // A short message in a dark bubble near the bottom, over everything.
  void drawToast(const std::string& text, float alpha, float scale);
  void present();
  bool screenshot(const std::string& pngPath);
  // One pixel of what was last drawn, at a world point: 0xRRGGBB, or -1 off screen.
  long pixelAt(Vec2 world);

  // Texture of a picture drawn at about w x h pixels; null if missing.
  SDL_Texture* picture(const std::string& name, int w, int h, float* aspect = nullptr);
  // Intrinsic width/height of a picture, 1 when unknown.
  float pictureAspect(const std::string& name);
  bool pictureExists(const std::string& name);
  void dropCaches();
  // The GPU lost its textures (device or targets reset): draw afresh.
  void invalidate() {
    forgetFrame();
    dropCaches();
  }
  // The next draw draws the scene even if nothing changed.
  void forgetFrame() { kept_ = false; }
  size_t cachedTextures() const { return pics_.size() + texts_.size(); }
  // Frames drawn afresh so far; the others showed the kept frame again.
  long framesDrawn() const { return frame_; }

 private:
  struct Pic {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    long lastUsed = 0;
  };
  struct PicInfo {
    std::string file;  // empty when missing
    bool svg = false;
    float aspect = 1;
    int w = 0, h = 0;
  };
  struct Pending {  // a picture to rasterise at a size
    std::string key, file;
    bool svg = false;
    int w = 0, h = 0;
    SDL_Surface* surface = nullptr;
    std::string error;
  };
  // Where a picture goes in its object's rectangle and at what raster size.
  struct Placement {
    Vec2 mn, mx;                           // local units
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // part of the picture shown
    int w = 0, h = 0;                      // pixels to rasterise at
  };

  // Pictures (render_pictures.cpp).
  const PicInfo& info(const std::string& name);
  // The cache key and raster size of a picture drawn at about w x h; false if missing.
  bool pictureKey(const std::string& name, int w, int h, Pending& out);
  void want(const std::string& name, int w, int h);  // queue for the next rasterisePending
  void rasterisePending();
  void rasterise(Pending& p);
  SDL_Texture* store(Pending& p);
  void evict();
  // Text (render_text.cpp).
  _TTF_Font* font(int px);
  Pic* textTexture(const Text& txt, int px, int wrapPx, int outlinePx);
  void drawText(const SceneObject& obj, const Text& txt);
  // Shapes and pictures (render_shapes.cpp).
  Placement place(const SceneObject& obj, const Image& img, const Affine& world);
  void drawImage(const SceneObject& obj, const Image& img);
  // Lines and particles (render_lines.cpp).
  static int particlePixels(const Particle& p, Vec2 scale);
  void drawLine(const SceneObject& obj);
  void drawParticles(const SceneObject& obj);
  // Painting canvases (render_paint.cpp): each page kept in a texture that
  // only the new points are drawn into; redrawn from the records when the
  // canvas's epoch moves.
  struct Page {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    uint64_t epoch = 0;
    std::vector<size_t> drawn;  // points drawn of each record
    long lastUsed = 0;
  };
  void drawPaint(const SceneObject& obj);
  void drawStamp(const Stroke& s);
  void dropPages();
  // The frame (render_frame.cpp).
  bool frameTarget();
  void prefetch(const SceneObject& root);
  void gatherPictures(const SceneObject& obj);
  void drawScene(const SceneObject& root);
  void drawObject(const SceneObject& obj);
  Vec2 toScreen(Vec2 world) const { return {world.x, static_cast<float>(h_) - world.y}; }

  SDL_Renderer* r_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Texture* target_ = nullptr;  // the last frame, kept while nothing changes
  uint64_t lastHash_ = 0;
  bool kept_ = false;  // target_ holds the scene whose hash is lastHash_
  int w_ = 0, h_ = 0;
  std::string driver_;
  bool accelerated_ = false;
  long frame_ = 0;
  std::vector<Pending> pending_;
  std::unordered_map<std::string, PicInfo> infos_;
  std::unordered_map<std::string, Pic> pics_;
  std::unordered_map<std::string, Pic> texts_;
  std::unordered_map<uint64_t, Page> pages_;
  std::map<int, _TTF_Font*> fonts_;
  std::string fontFile_;
  bool fontMissing_ = false;
};

}  // namespace pw
