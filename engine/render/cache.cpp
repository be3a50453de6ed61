#include "engine/render/cache.h"

#include <SDL.h>

#include <algorithm>
#include <tuple>

namespace pw::render {

void TextureCache::beginFrame(long frame) {
  if (missed_) ++missedFrames_;
  missed_ = false;
  frame_ = frame;
}

CacheId TextureCache::find(const std::string& key) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) return 0;
  entries_.at(it->second).lastUsed = frame_;
  return it->second;
}

SDL_Texture* TextureCache::texture(CacheId id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : it->second.tex;
}

CacheId TextureCache::add(const std::string& key, SDL_Texture* t, size_t bytes, CacheId source,
                          std::unique_ptr<CacheExtra> extra) {
  drop(key);
  missed_ = true;
  const CacheId id = next_++;
  Entry& e = entries_[id];
  e.key = key;
  e.tex = t;
  e.extra = std::move(extra);
  e.bytes = bytes;
  e.lastUsed = frame_;
  auto from = entries_.find(source);
  if (from != entries_.end()) {
    e.source = source;
    from->second.made.push_back(id);
  }
  byKey_[key] = id;
  bytes_ += bytes;
  peak_ = std::max(peak_, bytes_);
  return id;
}

void TextureCache::free(Entry& e) {
  if (e.tex) SDL_DestroyTexture(e.tex);
  e.tex = nullptr;
  e.extra.reset();
  bytes_ -= e.bytes;
}

void TextureCache::drop(CacheId id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  // Copies first: each holds its source's id, not the source.
  const std::vector<CacheId> made = std::move(it->second.made);
  for (CacheId m : made) drop(m);
  it = entries_.find(id);
  Entry& e = it->second;
  if (auto from = entries_.find(e.source); from != entries_.end()) std::erase(from->second.made, id);
  byKey_.erase(e.key);
  free(e);
  entries_.erase(it);
}

void TextureCache::clear() {
  for (auto& [id, e] : entries_) free(e);
  entries_.clear();
  byKey_.clear();
  looks_.clear();
}

size_t TextureCache::count() const {
  size_t n = 0;
  for (auto& [id, e] : entries_) n += e.tex != nullptr;
  return n;
}

void TextureCache::hold(const std::string& key, size_t bytes) {
  auto it = byKey_.find(key);
  if (it != byKey_.end() && entries_.at(it->second).bytes == bytes) return;
  drop(key);
  room(bytes);
  const bool missed = missed_;
  entries_.at(add(key, nullptr, bytes)).held = true;
  missed_ = missed;  // counted, not made for lack of it
}

bool TextureCache::room(size_t bytes, bool copy) {
  if (budget_ == 0 || bytes_ + bytes <= budget_) return true;
  if (bytes > budget_) return false;
  // Copies first, then the longest unused; never what this frame or the
  // last one drew: what a frame needs is in the next one too, and made again
  // each frame it would cost far more than the memory. The last scene's
  // last frame is no guide to the next scene's.
  const long keep = std::max(frame_ - 1, sceneFrom_);
  std::vector<std::tuple<bool, long, CacheId>> old;  // a picture, last used, id
  for (auto& [id, e] : entries_) {
    const bool picture = e.source == 0;
    if (e.lastUsed < keep && !e.held && !(copy && picture)) old.push_back({picture, e.lastUsed, id});
  }
  std::sort(old.begin(), old.end());
  for (auto [picture, used, id] : old) {
    if (bytes_ + bytes <= budget_) break;
    if (entries_.count(id)) drop(id);  // gone already with its source
  }
  return bytes_ + bytes <= budget_;
}

void TextureCache::trim() {
  std::vector<CacheId> gone;
  for (auto& [id, e] : entries_)
    if (frame_ - e.lastUsed > kUnusedFrames && !e.held) gone.push_back(id);
  for (CacheId id : gone) drop(id);
  room(0);
  std::erase_if(looks_, [&](const auto& kv) { return frame_ - kv.second.last > kUnusedFrames * 5; });
}

bool TextureCache::held(const std::string& look) {
  Look& l = looks_[look];
  if (l.last != frame_) {
    if (l.last != frame_ - 1) {
      l.returned = l.last >= 0 && frame_ - l.last <= kUnusedFrames;
      l.since = frame_;
    }
    l.before = l.last;
    l.last = frame_;
  }
  return l.before >= 0 && l.before == frame_ - 1;
}

bool TextureCache::recurs(const std::string& look) const {
  auto it = looks_.find(look);
  if (it == looks_.end() || it->second.last != frame_) return false;
  return it->second.returned || frame_ - it->second.since + 1 >= kSteadyFrames;
}

}  // namespace pw::render
