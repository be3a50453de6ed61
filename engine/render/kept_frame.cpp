/*
 * Holds up to three screen-sized render targets and counts each one's bytes in the cache under a
 * fixed key. move() copies the kept frame into a second texture and swaps the two pointers, so the
 * copy becomes the current frame. choose() only decides which leading items deserve a base layer:
 * the caller then takes the texture from baseToDraw(), draws the items into it and calls
 * baseIsDrawn().
 */
#include "engine/render/kept_frame.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace pw::render {

namespace {

bool sized(SDL_Texture* t, const Output& o) {
  int w = 0, h = 0;
  return t && SDL_QueryTexture(t, nullptr, nullptr, &w, &h) == 0 && w == o.w && h == o.h;
}

size_t screenBytes(const Output& o) { return static_cast<size_t>(o.w) * static_cast<size_t>(o.h) * 4; }

}  // namespace

SDL_Texture* KeptFrame::make(const Output& o, const char* key) {
  SDL_Texture* t = SDL_CreateTexture(o.r, o.format ? o.format : Uint32{SDL_PIXELFORMAT_ARGB8888},
                                     SDL_TEXTUREACCESS_TARGET, o.w, o.h);
  // The key may still be held for a texture the caller has just destroyed, so a failure has to
  // release it.
  if (!t) {
    cache_.release(key);
    return nullptr;
  }
  cache_.hold(key, screenBytes(o));
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  // Copied pixel for pixel: filtering would only cost.
  SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
  return t;
}

SDL_Texture* KeptFrame::frame(const Output& o, bool* made) {
  if (made) *made = false;
  if (sized(frame_, o)) return frame_;
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = make(o, "kept frame");
  if (made) *made = true;
  return frame_;
}

bool KeptFrame::move(const Output& o, int dx, int dy) {
  // A shift as large as the screen leaves no overlap to copy.
  const int w = o.w - std::abs(dx), rows = o.h - std::abs(dy);
  if (w <= 0 || rows <= 0 || !sized(frame_, o)) return false;
  if (moved_ && !sized(moved_, o)) {
    SDL_DestroyTexture(moved_);
    moved_ = nullptr;
    cache_.release("moved frame");
  }
  if (!moved_ && (!cache_.room(screenBytes(o), true) || !(moved_ = make(o, "moved frame")))) return false;
  SDL_Texture* was = SDL_GetRenderTarget(o.r);
  SDL_SetRenderTarget(o.r, moved_);
  SDL_RenderSetClipRect(o.r, nullptr);
  // On an output 100 wide, dx = 5 takes columns 0 to 94 to 5 to 99, and dx = -5 takes 5 to 99 to 0
  // to 94. The uncovered strip is not written here, so the caller must draw it.
  const SDL_Rect from{std::max(-dx, 0), std::max(-dy, 0), w, rows}, to{std::max(dx, 0), std::max(dy, 0), w, rows};
  SDL_RenderCopy(o.r, frame_, &from, &to);
  SDL_SetRenderTarget(o.r, was);
  std::swap(frame_, moved_);
  return true;
}

void KeptFrame::choose(const std::vector<uint64_t>& looks, const std::vector<double>& itemPx, double clearPx,
                       long frame, const Output& o) {
  constexpr long kWait = 3, kLongWait = 120, kShortLife = 30;
  ages_.resize(looks.size());
  for (size_t i = 0; i < looks.size(); ++i)
    ages_[i] = i < lastLooks_.size() && looks[i] == lastLooks_[i] ? ages_[i] + 1 : 0;
  lastLooks_ = looks;
  if (base_ && !sized(base_, o)) {
    SDL_DestroyTexture(base_);
    base_ = nullptr;
    cache_.release("base layer");
    forgetBase();
  }
  // Bases that each last under 30 frames raise the wait from 3 to 6, 12, 24, 48, 96 and then 120;
  // one that lasts longer sets it back to 3.
  if (!baseItems_.empty() && !holds(looks)) {
    // Soon gone, the next would be too: wait longer before making one.
    wait_ = frame - madeAt_ < kShortLife ? std::min(wait_ * 2, kLongWait) : kWait;
    forgetBase();
  }
  size_t steady = 0;
  while (steady < looks.size() && ages_[steady] >= wait_) ++steady;
  const size_t have = baseItems_.size();
  if (steady <= have || itemPx.size() < steady) return;
  // The base's copy takes the place of the clear and of what it holds.
  const double screen = static_cast<double>(o.w) * o.h;
  // A first base saves the clear but costs a full copy: with 1000 screen pixels and a clear of
  // 1000 these cancel, and the items must bring 250. A base already there pays for its copy, so
  // growing it counts the new items alone.
  double gain = have ? 0 : clearPx - screen;
  for (size_t i = have; i < steady; ++i) gain += itemPx[i];
  if (gain < 0.25 * screen) return;
  baseItems_.assign(looks.begin(), looks.begin() + static_cast<std::ptrdiff_t>(steady));
  madeAt_ = frame;
  baseDrawn_ = false;  // drawn with the frame, once its pictures are in
}

bool KeptFrame::holds(const std::vector<uint64_t>& looks) const {
  if (baseItems_.empty() || baseItems_.size() > looks.size()) return false;
  return std::equal(baseItems_.begin(), baseItems_.end(), looks.begin());
}

SDL_Texture* KeptFrame::baseToDraw(const Output& o) {
  // One texture, drawn again for each new base: making one each time churns memory.
  if (!base_ && cache_.room(screenBytes(o), true)) base_ = make(o, "base layer");
  // Without a texture the choice is dropped too, so baseItems() reports 0 and no item is left out
  // for a base that does not exist.
  if (!base_) forgetBase();
  return base_;
}

void KeptFrame::dropFrame() {
  for (SDL_Texture** t : {&frame_, &moved_})
    if (*t) SDL_DestroyTexture(*t), *t = nullptr;
  for (const char* key : {"kept frame", "moved frame"}) cache_.release(key);
}

void KeptFrame::drop() {
  dropFrame();
  if (base_) SDL_DestroyTexture(base_), base_ = nullptr;
  cache_.release("base layer");
  forgetBase();
}

void KeptFrame::recount() {
  for (auto [key, t] : {std::pair{"kept frame", frame_}, {"moved frame", moved_}, {"base layer", base_}}) {
    int w = 0, h = 0;
    if (t && SDL_QueryTexture(t, nullptr, nullptr, &w, &h) == 0)
      cache_.hold(key, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    else
      cache_.release(key);
  }
}

}  // namespace pw::render
