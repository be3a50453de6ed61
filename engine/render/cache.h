// The renderer's one store of what it keeps from frame to frame: each picture
// at its raster size and every copy made from one (scaled once, turned,
// tinted, its pixels read back), labels, shapes, particle atlases and sprites,
// the kept frame and its base layer. One byte budget for all of them, the
// longest unused going first; a copy goes with what it was made from. Entries
// are found by key and named by an id that is never given out twice, so a
// texture freed and another made at the same address are never mistaken.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Texture;

namespace pw::render {

using CacheId = uint64_t;  // 0: none

// What an entry keeps beside or instead of a texture: pixels on the CPU, an
// atlas's cells. Its bytes are the entry's to declare.
struct CacheExtra {
  virtual ~CacheExtra() = default;
};

class TextureCache {
 public:
  // Frames an entry may go unused before it is let go, within the budget or not.
  static constexpr long kUnusedFrames = 120;

  explicit TextureCache(size_t budgetBytes = 0) : budget_(budgetBytes) {}
  ~TextureCache() { clear(); }
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // 0: no limit but the age of what is unused.
  void setBudget(size_t bytes) { budget_ = bytes; }
  size_t budget() const { return budget_; }
  size_t bytes() const { return bytes_; }
  size_t peakBytes() const { return peak_; }
  // Entries with a texture.
  size_t count() const;

  // A new frame: what is used from now on is this frame's.
  void beginFrame(long frame);
  long frame() const { return frame_; }
  // Another scene is drawn from the next frame on: what the last one drew
  // is no longer what the next frame needs, and makes room like the rest.
  void newScene() { sceneFrom_ = frame_ + 1; }
  // Lets go of what no frame used for kUnusedFrames, then of the longest
  // unused until within the budget; never of what this frame or the last
  // one of the same scene used.
  void trim();

  // The entry under key, marked used in this frame; 0 when there is none.
  CacheId find(const std::string& key);
  // Whether key has an entry, without using it or counting a miss.
  bool has(const std::string& key) const { return byKey_.count(key) != 0; }
  SDL_Texture* texture(CacheId id) const;
  template <class T> T* extra(CacheId id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : static_cast<T*>(it->second.extra.get());
  }
  // Keeps t (destroyed with the entry) and extra, of `bytes` in all, under
  // key, replacing what was there. Made from source, it goes when source goes.
  // The frame counts as one that missed.
  CacheId add(const std::string& key, SDL_Texture* t, size_t bytes, CacheId source = 0,
              std::unique_ptr<CacheExtra> extra = {});
  // Counts `bytes` the renderer keeps itself (the kept frame, the base
  // layer, a scratch texture) against the budget, making room for them as
  // for anything a frame cannot draw without; age and budget never drop
  // it, the renderer does, with release. Changing the bytes replaces it.
  void hold(const std::string& key, size_t bytes);
  void release(const std::string& key) { drop(key); }
  // Whether `bytes` more fit the budget once what neither this frame nor the
  // last one of the same scene used has made room, copies before pictures; false leaves
  // the caller to draw without keeping a copy. A copy (`copy`) makes room
  // from other copies only: remaking a picture costs far more than drawing
  // one frame without a copy. What a frame cannot draw without is added all
  // the same.
  bool room(size_t bytes, bool copy = false);
  // An entry and every copy made from it, and from those.
  void drop(CacheId id);
  void drop(const std::string& key) {
    auto it = byKey_.find(key);
    if (it != byKey_.end()) drop(it->second);
  }
  void clear();

  // Whether a look (what a copy would be made from, and how) was asked for in
  // the frame before this one too. A copy is made and kept only once its look
  // has held for two frames; until then it is drawn from scratch, the same
  // pixels, so a first frame and the ones after it look alike.
  bool held(const std::string& look);
  // Whether a look asked for in this frame recurs: it came back within
  // kUnusedFrames of its last frame (a swaying turn), or has been asked for
  // in each of the last kSteadyFrames (a still one); not a look passed on
  // the way (a spin takes each turn for a few frames and goes on).
  static constexpr long kSteadyFrames = 8;
  bool recurs(const std::string& look) const;

  // Frames so far that had to make something for the cache: what they drew
  // was missing from it.
  long missedFrames() const { return missedFrames_; }

 private:
  struct Entry {
    std::string key;
    SDL_Texture* tex = nullptr;
    std::unique_ptr<CacheExtra> extra;
    size_t bytes = 0;
    long lastUsed = 0;
    CacheId source = 0;
    bool held = false;          // the renderer's own, counted only
    std::vector<CacheId> made;  // copies made from this one
  };
  struct Look {
    long last = -1, before = -1;  // the last two frames it was asked for in
    long since = -1;              // the first of the frames running up to last
    bool returned = false;        // that run came after an earlier one, lately
  };
  void free(Entry& e);

  size_t budget_ = 0, bytes_ = 0, peak_ = 0;
  long frame_ = 0, missedFrames_ = 0;
  long sceneFrom_ = 0;  // the first frame of the scene being drawn
  bool missed_ = false;
  CacheId next_ = 1;
  std::unordered_map<CacheId, Entry> entries_;
  std::unordered_map<std::string, CacheId> byKey_;
  std::unordered_map<std::string, Look> looks_;
};

}  // namespace pw::render
