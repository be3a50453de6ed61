// Rendering over an SDL renderer: the accelerated driver first, the software
// one as fallback, and a software renderer on a memory surface for headless
// runs. Draws the scene tree in sibling order; draws again only the boxes
// where something changed; saves any frame to PNG. Its parts:
//   accelerated.h    whether a window draws through GL, and the GL renderer
//   picture_store.h  finding picture files and rasterising them (no renderer)
//   workers.h        the threads every parallel job runs on, or inline without
//   cache.h          every texture and copy under one budget; the two-frame rule
//   damage.h         which boxes of the screen changed since the last frame
//   kept_frame.h     the kept frame and its base layer, the textures kept between frames
//   frame.cpp        the frame's order: what changed, what is drawn where
//   pictures.cpp     pictures as textures; shapes.cpp, text.cpp, lines.cpp
//   soft_path.h      the software path's own pixel work: turned, tinted and
//                    fitted pictures (turn.cpp), particles rasterised together
//                    (particles.cpp)
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/accelerated.h"
#include "engine/render/cache.h"
#include "engine/render/damage.h"
#include "engine/render/kept_frame.h"
#include "engine/render/picture_store.h"
#include "engine/render/soft_path.h"
#include "pollywick/math.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Color;
struct SDL_Rect;
struct _TTF_Font;

namespace pw {

namespace render {
struct ShapeLook;
// An unturned tiled picture's tiles on screen: the edges between columns, left
// to right, and between rows, bottom to top, and the box they are cut to.
struct TileEdges {
  std::vector<int> xs, ys;
  Box clip;
  int tw = 0, th = 0;  // a whole tile's pixels
};
}  // namespace render
class SceneObject;
struct Image;
struct Particle;
struct Text;
struct Stroke;
struct PagePixels;

// Pixels a frame draws, each draw's destination clipped to the output, as a
// multiple of the output's area: what drawing costs, on any machine.
struct PixelStats {
  long frames = 0;
  double last = 0, mean = 0, most = 0;
};

// The running count of one frame's pixels.
struct DrawnPixels {
  float w = 0, h = 0;  // what is drawn on: 0..w x 0..h, or the box left..w x top..h
  float left = 0, top = 0;
  double px = 0;
  // A destination of the given area whose bounds are x0..x1, y0..y1: the part
  // of the bounds on the output scales the area.
  void add(float x0, float y0, float x1, float y1, double area);
};
class Renderer : private render::SoftTarget {
 public:
  // What the cache may hold unless told otherwise: at 1920x1080, the busiest
  // scene's pictures beside a base layer (a result layer over a game), and
  // within the memory a scene may take on the software path.
  static constexpr size_t kDefaultTextureBudget = size_t{32} << 20;
  Renderer();
  ~Renderer();
  // Window mode. Auto takes the accelerated renderer unless its GL is a
  // software rasteriser, and falls back to software when there is none.
  bool init(SDL_Window* window, RenderMode mode);
  // Auto with nothing remembered: starts the look at GL (a child process) now,
  // so that it runs while the first scene loads.
  void lookAtGl(RenderMode mode);
  // What the window init draws in is made with (SDL_WINDOW_OPENGL where it
  // tries GL). What a look at GL found on this same display and devices is
  // remembered in the XDG cache folder.
  uint32_t windowFlags(RenderMode mode);
  // Why init chose the renderer it did, for the log.
  const std::string& choice() const { return accel_.choice(); }
  // Headless: a software renderer drawing into memory.
  bool initHeadless(int w, int h);
  void resizeHeadless(int w, int h);
  void shutdown();

  int width() const { return w_; }
  int height() const { return h_; }
  void updateOutputSize();
  const std::string& driverName() const { return driver_; }
  bool accelerated() const { return accelerated_; }
  // Presents wait for the display's refresh (the software renderer's do not).
  bool vsync() const { return vsync_; }

  void draw(SceneObject& root) {
    refresh(root);
    show();
  }
  // Brings the kept frame up to date; true when what it shows changed.
  bool refresh(SceneObject& root);
  // Puts the kept frame on the output.
  void show();
  // A short message in a dark bubble near the bottom, over everything.
  void drawToast(const std::string& text, float alpha, float scale);
  // The focus ring round a box in world pixels, its corners of the given
  // radius (round: a circle or a stadium), over the frame, as the toast is.
  void drawFocusRing(Vec2 min, Vec2 max, bool round, float radius, float scale);
  void present();
  // The next present shows the whole output, not only what changed (the
  // window showed something else meanwhile).
  void presentAll() { presentAll_ = true; }
  bool screenshot(const std::string& pngPath);
  // One pixel of what was last drawn, at a world point: 0xRRGGBB, or -1 off screen.
  long pixelAt(Vec2 world);

  // Starts rasterising, on worker threads, the pictures the scene's first
  // frame will draw, while the window and renderer are still being made; that
  // frame only turns them into textures.
  void prefetchAhead(const SceneObject& root);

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
  void forgetFrame() {
    kept_ = false;
    direct_ = false;
    damage_.forget();
    keptFrame_.forget();
  }
  // Another scene is drawn from the next frame on: what the last one kept
  // makes room for it first.
  void newScene() { cache_.newScene(); }
  size_t cachedTextures() const { return cache_.count(); }
  // What every picture, label, shape and copy of one may take together; the
  // oldest go first past it.
  void setTextureBudget(size_t bytes) { cache_.setBudget(bytes); }
  const render::TextureCache& cache() const { return cache_; }
  // How the software path draws an overlay's particles: each as a turned copy
  // of its own, or all rasterised together on the CPU and handed over at
  // once; by itself, whichever costs less.
  enum class ParticlePath { Auto, Each, Together };
  void setParticlePath(ParticlePath p) { particlePath_ = p; }

  // Frames drawn afresh so far; the others showed the kept frame again.
  long framesDrawn() const { return frame_; }
  // Frames drawn or shown again so far (the frame being drawn included).
  PixelStats pixelStats() const;

 private:
  using Pic = render::Pic;
  // Where a picture goes in its object's rectangle and at what raster size.
  struct Placement {
    Vec2 mn, mx;                           // local units
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // part of the picture shown
    int w = 0, h = 0;                      // pixels to rasterise at
  };

  // Pictures as textures (pictures.cpp), from the picture store's surfaces.
  // Asks the store for a picture the frame will draw at about w x h.
  void want(const std::string& name, int w, int h, const SceneObject* obj = nullptr);
  Pic standIn(const std::string& key);                   // what is drawn while the background rasterises key
  Pic pictureOf(const std::string& name, int w, int h);  // picture(), with its id
  void storeRasterised();                                // what the frame asked for, rasterised and stored
  Pic store(render::Raster& p);
  void evict();
  // Text (render_text.cpp).
  _TTF_Font* font(int px);
  Pic textTexture(const Text& txt, int px, int wrapPx, int outlinePx);
  void drawText(const SceneObject& obj, const Text& txt);
  // Shapes and pictures (render_shapes.cpp).
  Placement place(const SceneObject& obj, const Image& img, const Affine& world);
  void drawImage(const SceneObject& obj, const Image& img);
  void drawShape(const SceneObject& obj, const Image& img, Vec2 mn, Vec2 mx, Color fill, Vec2 shadowOff, Color shadow);
  struct TextureDeleter {
    void operator()(SDL_Texture* t) const;
  };
  // The shape's texture: the cache's, or one made for this draw alone, kept in once.
  SDL_Texture* shapeTexture(const render::ShapeLook& k, bool alphaHeld,
                            std::unique_ptr<SDL_Texture, TextureDeleter>& once);
  // False where the picture is turned or mirrored: its tiles are not on whole pixels.
  bool tileEdges(const SceneObject& obj, const Image& img, const Affine& m, render::TileEdges& e);
  bool trimCovered(const SceneObject& obj, Vec2 s[4], float& u0, float& v0, float& u1, float& v1);
  // A picture over a screen quad; on the software path turned, tinted and
  // scaled by soft_.
  void pictureQuad(Pic t, Vec2 s[4], float u0, float v0, float u1, float v1, SDL_Color col);
  SDL_Texture* upload(SDL_Surface* s, bool opaque) override;
  // Lines and particles (render_lines.cpp).
  struct Atlas : render::CacheExtra {  // an overlay's pictures at each size it draws them, and a white cell for strips
    SDL_Texture* tex = nullptr;
    std::vector<int> sizes;  // raster sizes, ascending
    struct Cell {
      float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };
    std::vector<Cell> cells;  // size index * pictures + picture
    Cell white;
  };
  Atlas* particleAtlas(const std::vector<std::string>& pictures, int smallest, int largest);
  void drawLine(const SceneObject& obj);
  void drawParticles(const SceneObject& obj);
  // Painting canvases (render_paint.cpp): each page kept in a texture that
  // only the new points are drawn into; redrawn from the records when the
  // canvas's epoch moves.
  struct Page : render::CacheExtra {
    int w = 0, h = 0;
    uint64_t epoch = 0;
    std::vector<size_t> drawn;  // points drawn of each record
    uint64_t flattened = 0;     // the canvas's count when drawn was last in step with its records
    uint64_t baseSerial = 0;    // the painting's base last uploaded to the page's base texture
  };
  void drawPaint(const SceneObject& obj);
  void drawBase(render::CacheId page, const PagePixels& px);
  void drawStamp(const Stroke& s);
  // The frame (render_frame.cpp).
  bool frameTarget();
  void prefetch(const SceneObject& root);
  void gatherPictures(const SceneObject& obj);
  void drawScene(const SceneObject& root, bool partial);  // partial: only the damage
  void beginCount();
  void keep(const SceneObject& root);  // draws the scene into the kept frame
  struct PixelRect {
    int x0, y0, x1, y1;
    const SceneObject* obj;
    size_t item;
  };
  std::vector<PixelRect> opaque_;  // this frame's, in drawing order
  void opaqueRects(const SceneObject& obj, std::vector<PixelRect>& out);
  // Whether the opaque pictures among the items before `limit` cover the output.
  bool coversOutput(size_t limit);
  void drawObject(const SceneObject& obj);
  // The base layer: the first items of the drawing order, unchanged for a few
  // frames, kept in a texture that each frame starts from. An item is an
  // object's own drawing or a particle overlay, numbered in drawing order.
  class ItemPass;
  void clear();
  void listItems(const SceneObject& obj);
  // Last frame's pixels moved by s, on the output that keeps them; false
  // where they cannot be reached (then the frame is drawn whole).
  bool moveKept(render::Damage::Shift s);
  // The screen box an item may draw into, with a pixel or two to spare.
  render::Box itemBox(const SceneObject& obj, bool overlay);
  // Where a label goes on screen: its texture and corners; false when it shows nothing.
  bool placeLabel(const SceneObject& obj, const Text& txt, Pic& pic, Vec2 s[4]);
  // The scene's pixels within box (all of them when null), over the base layer or a clear.
  void drawBox(const SceneObject& root, const render::Box* box);
  void backTo(SDL_Texture* target) override;
  // The output keeps its pixels from one frame to the next (the software
  // renderer's surface): only what changed is drawn, straight onto it.
  bool persistent() const { return !accelerated_; }
  // The output's own pixels, locked, where the frame is drawn straight onto
  // them (the software renderer's window surface, or headless its memory
  // surface) with everything queued before drawn; null where it is not.
  SDL_Surface* lockOutput() override;
  void unlockOutput(SDL_Surface* out) override;
  const render::Box* clip() const override { return clip_; }
  // What soft_ draws onto. Our own pixels go straight onto the output where
  // the frame is drawn there, else are read back from what is drawn into and
  // put back as it stands.
  bool overOutput(const SDL_Rect& to, const Paint& paint) override;
  void drew(float x0, float y0, float x1, float y1, double area) override { drawn_.add(x0, y0, x1, y1, area); }
  void presentLater(const render::Box& b) {
    if (!window_ || presentAll_) return;
    if (presentBoxes_.size() >= 32) presentAll_ = true;
    presentBoxes_.push_back(b);
  }
  void buildBase(const SceneObject& root);   // draws the base's items into it
  void dropTargets();                        // the kept frame and the base
  std::vector<uint64_t> items_;              // each item's look
  std::vector<render::Damage::Item> looks_;  // each item's key, look, box and motion, for the damage
  std::vector<render::Box> itemBoxes_;       // what each covers on screen
  render::Damage damage_;
  const render::Box* clip_ = nullptr;      // the box being drawn; null: all of the output
  render::Box overBox_;                    // where the toast or the focus ring was drawn over the output
  std::vector<render::Box> presentBoxes_;  // what the next present shows
  bool presentAll_ = true;
  SDL_Window* window_ = nullptr;
  std::unordered_map<const SceneObject*, size_t> itemOf_;  // an object's own item
  std::vector<double> itemPx_;                             // pixels each item drew when last drawn
  double clearPx_ = 0;                                     // what the last frame's clear drew
  size_t cursor_ = 0, from_ = 0, to_ = SIZE_MAX;           // the item being walked, and those drawn
  Vec2 toScreen(Vec2 world) const { return {world.x, static_cast<float>(h_) - world.y}; }

  SDL_Renderer* r_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  uint64_t lastHash_ = 0;
  bool kept_ = false;            // the kept frame holds the scene whose hash is lastHash_
  int changing_ = 0;             // frames in a row that changed all over
  SDL_Texture* ring_ = nullptr;  // the focus ring last drawn, and its look
  std::string ringKey_;
  bool overdrawn_ = false;             // the toast drew over the output since the scene
  const SceneObject* root_ = nullptr;  // the scene last drawn
  bool direct_ = false;                // no kept frame: the scene was drawn straight to the output
  int w_ = 0, h_ = 0;
  std::string driver_;
  render::AcceleratedPath accel_;
  bool accelerated_ = false;
  bool vsync_ = false;
  long frame_ = 0;
  DrawnPixels drawn_;  // the frame being drawn
  bool counting_ = false, counted_ = false;
  PixelStats pixels_;  // the frames before it
  render::PictureStore pictures_{render::sharedWorkers()};
  bool standIn_ = false;  // the last frame drew one: the next is drawn afresh
  render::TextureCache cache_{kDefaultTextureBudget};
  render::KeptFrame keptFrame_{cache_};
  render::Output output() const { return {r_, opaqueFormat_, w_, h_}; }
  render::SoftPath soft_{cache_, pictures_, *this};
  // The textures the renderer keeps itself, counted in the cache's budget.
  void counted(const char* key, SDL_Texture* t);
  uint32_t alphaFormat_ = 0, opaqueFormat_ = 0;  // what textures are stored as
  ParticlePath particlePath_ = ParticlePath::Auto;
  std::map<int, _TTF_Font*> fonts_;
  std::string fontFile_;
  bool fontMissing_ = false;
};

}  // namespace pw
