// The kept frame and its base layer, the two textures a frame is kept in
// between frames. The kept frame holds what an accelerated output shows, so
// a frame where little changed draws only that into it and copies it out;
// a scroll copies it moved into a second texture, which is kept from then on.
// The base layer holds the first items of the drawing order while they stay
// unchanged, so each frame starts from it instead of drawing them again; it
// is chosen here, from each item's look and what drawing it cost. The
// renderer draws into both; this part makes them, counts them in the cache's
// budget, and says what they hold.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/cache.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace pw::render {

// What the textures are made on, in the format it draws fastest, and its size.
struct Output {
  SDL_Renderer* r = nullptr;
  uint32_t format = 0;
  int w = 0, h = 0;
};

class KeptFrame {
 public:
  // The textures go with the renderer they were made on: drop() them first.
  explicit KeptFrame(TextureCache& cache) : cache_(cache) {}
  KeptFrame(const KeptFrame&) = delete;
  KeptFrame& operator=(const KeptFrame&) = delete;

  // The kept frame at the output's size, made when needed; null where it
  // cannot be. `made` says a new one holds nothing yet.
  SDL_Texture* frame(const Output& o, bool* made = nullptr);
  // The kept frame as it is, of whatever size it was made at; null: none.
  SDL_Texture* current() const { return frame_; }
  // The kept frame's pixels moved by dx, dy; false where they cannot be (then
  // the frame is drawn whole).
  bool move(const Output& o, int dx, int dy);

  // Given this frame's items' looks in drawing order and what each drew when
  // last drawn (and the clear), how many of the first items the base holds.
  // Items that held for the last three frames go into it when the frame
  // spends enough on them to pay for the base's one copy; a base soon gone
  // makes the next wait longer.
  void choose(const std::vector<uint64_t>& looks, const std::vector<double>& itemPx, double clearPx, long frame,
              const Output& o);
  // The number of first items the base holds; 0: there is none.
  size_t baseItems() const { return baseItems_.size(); }
  // The base texture holds them; until then each frame draws them itself.
  bool baseDrawn() const { return baseDrawn_ && !baseItems_.empty(); }
  SDL_Texture* base() const { return base_; }
  // The texture to draw the base's items into, made where the budget has room
  // for it beside the pictures; null: no base (a frame draws the same
  // without it, from the pictures).
  SDL_Texture* baseToDraw(const Output& o);
  void baseIsDrawn() { baseDrawn_ = true; }
  // Nothing has held still: the base holds nothing, and the next frame's
  // items have held for no frame.
  void forget() {
    forgetBase();
    lastLooks_.clear();
  }

  // The kept frame (and what it is moved into) alone, while the scene is
  // drawn straight to the output and nothing is kept in it.
  void dropFrame();
  // Every texture, with the renderer about to go.
  void drop();
  // Counts the textures in the cache's budget again, after the cache was cleared.
  void recount();

 private:
  SDL_Texture* make(const Output& o, const char* key);
  void forgetBase() {
    baseItems_.clear();
    baseDrawn_ = false;
  }
  bool holds(const std::vector<uint64_t>& looks) const;

  TextureCache& cache_;
  SDL_Texture* frame_ = nullptr;
  SDL_Texture* moved_ = nullptr;  // what the kept frame is moved into, to be the next one
  SDL_Texture* base_ = nullptr;
  std::vector<uint64_t> baseItems_;  // the looks of the items base_ holds
  bool baseDrawn_ = false;
  std::vector<long> ages_;           // frames each item's look has held
  std::vector<uint64_t> lastLooks_;  // last frame's
  long wait_ = 3;                    // frames the base's items must have held
  long madeAt_ = 0;                  // the frame the base was chosen
};

}  // namespace pw::render
