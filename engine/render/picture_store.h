// The picture store: finds a picture's file by name and its shape once,
// names each raster size it is drawn at, and rasterises files into surfaces
// on the workers (a large SVG in bands, a frame's new pictures side by side).
// A frame asks for its pictures before it draws; what it asked for comes
// back rasterised for the renderer to make textures of. An object's picture
// at a new size is rasterised in the background instead, while the one it
// drew last frame stands in. Files and surfaces only: no renderer, no cache.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/workers.h"
#include "pollywick/background.h"

struct SDL_Surface;

namespace pw::render {

struct PictureFile {
  std::string file;  // empty when missing
  bool svg = false;
  float aspect = 1;
  int w = 0, h = 0;
};

// A picture at one raster size, and its surface once rasterised.
struct Raster {
  std::string key, file;  // key: the picture's name and raster size
  bool svg = false;
  int w = 0, h = 0;
  SDL_Surface* surface = nullptr;  // the taker's to free
  std::string error;
};

// Nothing visible at all: what an SVG cut short rasterises to.
bool isBlank(SDL_Surface* s);
// Every pixel opaque (or no alpha at all).
bool isOpaque(SDL_Surface* s);

class PictureStore {
 public:
  explicit PictureStore(Workers& workers) : workers_(workers) {}
  ~PictureStore() { clear(); }
  PictureStore(const PictureStore&) = delete;
  PictureStore& operator=(const PictureStore&) = delete;

  // By name ("emoji/star"), looked for once; a missing one is reported once.
  const PictureFile& info(const std::string& name);
  // The key and raster size of a picture drawn at about w x h; false when it is missing.
  bool raster(const std::string& name, int w, int h, Raster& out);
  // Into r.surface, or r.error; several may run at once.
  void rasterise(Raster& r) const;
  // Side by side on the workers.
  void rasteriseAll(const std::vector<Raster*>& todo);

  // A new game frame, once what the background rasterised is taken: what
  // each object drew the frame before is known from now on.
  void beginFrame(long gameFrame);
  // Asked for by the frame about to draw, for objectId's picture (0: none).
  // One whose object drew it last frame at another size that is still kept
  // (kept says) goes to the background, the last one standing in.
  void want(Raster r, uint64_t objectId, const std::function<bool(const std::string&)>& kept);
  // What the frame asked for and the background rasterised since, all
  // rasterised now (the background joined first); the taker stores them.
  std::vector<Raster> take();
  // What went to the background this frame starts rasterising there; with
  // all = true, everything asked for (a scene's first frame, rasterised while
  // its window opens), none standing in. False when there was no thread
  // for it: then all of it is rasterised already, for take(), none standing in.
  bool startBackground(bool all = false);
  // The key of what stands in for key while the background rasterises it; empty when nothing does.
  std::string standIn(const std::string& key) const;
  void clear();

 private:
  void rasteriseQueued();  // those of queue_ not yet tried

  Workers& workers_;
  std::unordered_map<std::string, PictureFile> infos_;
  std::vector<Raster> queue_;                              // asked for; on the background while ahead_
  std::vector<Raster> later_;                              // for the background, once this frame is drawn
  std::unordered_map<std::string, std::string> standIns_;  // on the background, with what stands in meanwhile
  // Each object's picture at its raster size, this frame and the frame before.
  std::unordered_map<uint64_t, std::string> keys_, lastKeys_;  // by object id: an address may be reused
  long keysFrame_ = -2;                                        // the game frame keys_ was gathered in
  bool ahead_ = false;                                         // queue_ is the background's, not yet taken
  BackgroundTask background_;  // last: it goes first, waiting for the thread that fills queue_
};

}  // namespace pw::render
