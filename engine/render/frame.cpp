// The frame: hashing what the scene shows, drawing only where its items
// changed (or nothing while the hash holds), rasterising a frame's new
// pictures up front, the scene walk in sibling order, the toast over
// everything, and screenshots.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/tree.h"
#include "engine/platform/files.h"
#include "engine/render/internal.h"
#include "engine/render/render.h"
#include "pollywick/clock.h"
#include "pollywick/line.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/paint_canvas.h"
#include "pollywick/particles.h"
#include "pollywick/render_hash.h"
#include "pollywick/ui.h"

namespace pw {

namespace {

// The object's own drawable state lives here; each component hashes its own
// beside its fields.
void hashObject(const SceneObject& o, FrameHash& h) {
  if (!o.activeSelf() || o.destroyed()) return;
  h.all(o.id(), o.worldMatrix(), o.size(), o.pivot());
  if (o.image) o.image->hashDrawable(h);
  if (o.text) o.text->hashDrawable(h);
  if (o.line) o.line->hashDrawable(h);
  if (o.particles) o.particles->hashDrawable(h);
  if (o.paint) o.paint->hashDrawable(h);
  h.add(o.childCount());
  for (size_t i = 0; i < o.childCount(); ++i) hashObject(*o.child(i), h);
}

// An object's own drawing (not its children's nor its overlay's): one item.
bool ownsItem(const SceneObject& o) { return o.image || o.text || o.line || o.paint; }

// What is drawn after an object's own drawing, in order: its children, with
// its overlay over them all or under a named child. Drawing and listing the
// items both walk this, so their numbers agree.
template <class Overlay, class Child> void belowInDrawOrder(const SceneObject& obj, Overlay overlay, Child child) {
  bool overlayDone = !obj.particles;
  for (size_t i = 0; i < obj.childCount(); ++i) {
    const SceneObject& c = *obj.child(i);
    if (!overlayDone && !obj.particles->drawBefore.empty() && c.name() == obj.particles->drawBefore) {
      overlay();
      overlayDone = true;
    }
    child(c);
  }
  if (!overlayDone) overlay();
}

}  // namespace

void DrawnPixels::add(float x0, float y0, float x1, float y1, double area) {
  double bw = x1 - x0, bh = y1 - y0;
  if (bw <= 0 || bh <= 0 || area <= 0) return;
  double cw = std::min(x1, w) - std::max(x0, left), ch = std::min(y1, h) - std::max(y0, top);
  if (cw <= 0 || ch <= 0) return;
  px += area * (cw * ch) / (bw * bh);
}

// Each triangle counts its own area: a batch spread over the screen covers
// far less than its bounds.
void render::Geometry::segment(Vec2 a, Vec2 b, float hw, SDL_Color c) {
  Vec2 d = b - a;
  float len = d.length();
  if (len < 0.01f) return;
  Vec2 nrm{-d.y / len * hw, d.x / len * hw};
  int base = static_cast<int>(v.size());
  vertex(a + nrm, c);
  vertex(b + nrm, c);
  vertex(b - nrm, c);
  vertex(a - nrm, c);
  tri(base, base + 1, base + 2);
  tri(base, base + 2, base + 3);
}

void render::Geometry::disc(Vec2 centre, float r, int sides, SDL_Color c) {
  int base = static_cast<int>(v.size());
  vertex(centre, c);
  for (int i = 0; i <= sides; ++i) {
    float a = static_cast<float>(i) / static_cast<float>(sides) * 6.2831853f;
    vertex({centre.x + std::cos(a) * r, centre.y + std::sin(a) * r}, c);
    if (i > 0) tri(base, base + i, base + i + 1);
  }
}

void render::Geometry::draw(SDL_Renderer* r, DrawnPixels& d, SDL_Texture* t) {
  if (!idx.empty()) {
    SDL_RenderGeometry(r, t, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      const SDL_FPoint &a = v[static_cast<size_t>(idx[i])].position, &b = v[static_cast<size_t>(idx[i + 1])].position,
                       &c = v[static_cast<size_t>(idx[i + 2])].position;
      double area = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
      d.add(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}),
            area);
    }
  }
  v.clear();
  idx.clear();
}

PixelStats Renderer::pixelStats() const {
  PixelStats s = pixels_;
  if (counting_ && w_ > 0 && h_ > 0) {
    double f = drawn_.px / (static_cast<double>(w_) * h_);
    s.mean = (s.mean * static_cast<double>(s.frames) + f) / static_cast<double>(s.frames + 1);
    ++s.frames;
    s.last = f;
    s.most = std::max(s.most, f);
  }
  return s;
}

// The kept frame, made when needed: a new one holds nothing.
bool Renderer::frameTarget() {
  bool made = false;
  SDL_Texture* t = keptFrame_.frame(output(), &made);
  if (made) kept_ = false;
  return t != nullptr;
}

// A still screen need not be drawn again, nor all of a screen where only a
// part changed: each item's look and box are compared with the last frame's,
// and only the boxes that changed are drawn. The software renderer's output
// keeps its pixels, so they are drawn straight onto it; an accelerated one's
// does not, so the frame is kept in a texture, drawn into and copied out.
// Window and headless runs take the same path, so tests see a stale frame if
// a change is missed. A scene changing all over for a few frames running is
// drawn straight to an accelerated output: keeping it would cost a copy of
// the screen each frame.
bool Renderer::refresh(SceneObject& root) {
  if (!r_) return false;
  FrameHash hash;
  hashObject(root, hash);
  bool same = !hash.animated() && hash.value() == lastHash_ && !standIn_;
  // Drawn straight and unchanged, the output already shows it.
  if (same && (kept_ || direct_)) return false;
  lastHash_ = hash.value();
  root_ = &root;
  items_.clear();
  looks_.clear();
  itemBoxes_.clear();
  itemOf_.clear();
  listItems(root);
  // What a stand-in drew for a picture still being rasterised is no look of its item's.
  if (standIn_) damage_.forget();
  // A scroll moves what the toast drew over the output, too.
  if (persistent() && !overBox_.empty()) damage_.add(overBox_);
  damage_.update(std::move(looks_), w_, h_);
  looks_.clear();
  keptFrame_.choose(items_, itemPx_, clearPx_, frame_, output());
  beginCount();
  changing_ = damage_.whole() && !same ? changing_ + 1 : 0;
  bool partial = !damage_.whole() && (kept_ || direct_);
  // A scroll's boxes hold only over last frame's pixels moved.
  if (partial && damage_.shift()) partial = moveKept(damage_.shift());
  if (persistent()) {
    // Nothing visible moved: nothing to draw, yet the frame after a change is due.
    if (!partial || !damage_.none()) drawScene(root, partial);
    kept_ = true;
    direct_ = false;
    return true;
  }
  if (partial && kept_) {
    SDL_SetRenderTarget(r_, keptFrame_.current());
    drawScene(root, true);
    SDL_SetRenderTarget(r_, nullptr);
    return true;
  }
  direct_ = changing_ >= 3 || !frameTarget();
  if (direct_) {
    kept_ = false;
    // Nothing is drawn into the kept frame while the scene changes all
    // over: its memory goes until a frame is kept again.
    keptFrame_.dropFrame();
    drawScene(root, false);
    return true;
  }
  keep(root);
  kept_ = true;
  return true;
}

void Renderer::keep(const SceneObject& root) {
  SDL_SetRenderTarget(r_, keptFrame_.current());
  drawScene(root, false);
  SDL_SetRenderTarget(r_, nullptr);
}

void Renderer::show() {
  if (!r_) return;
  bool fresh = counted_;
  if (!fresh) beginCount();  // shown again, unchanged
  counted_ = false;
  if (persistent()) {
    // The toast or the focus ring drew over the output: the scene there again.
    if (!overBox_.empty() && root_) {
      drawBox(*root_, &overBox_);
      presentLater(overBox_);
    }
    overBox_ = {};
    overdrawn_ = false;
    return;
  }
  if (direct_ && !fresh && (!surface_ || overdrawn_) && root_ && frameTarget()) {
    // Drawn straight, then shown again: a present has swapped it away, or the
    // toast drew over it. Kept from now on, it is copied while it holds.
    keep(*root_);
    direct_ = false;
    kept_ = true;
  }
  overdrawn_ = false;
  presentAll_ = true;
  if (direct_) return;
  SDL_RenderCopy(r_, keptFrame_.current(), nullptr, nullptr);
  drawn_.px += static_cast<double>(w_) * h_;
}

// A new frame's count; the last one joins the stats.
void Renderer::beginCount() {
  pixels_ = pixelStats();
  drawn_ = {static_cast<float>(w_), static_cast<float>(h_), 0};
  counting_ = true;
  counted_ = true;
}

// Opaque pictures, unturned and unfaded, overwrite every pixel they cover
// (they are drawn unblended, on whole pixels): where together they cover the
// output, a clear would only be painted over.
void Renderer::opaqueRects(const SceneObject& obj, std::vector<PixelRect>& out) {
  if (!obj.activeSelf() || obj.destroyed()) return;
  const Image* img = obj.image.get();
  if (img && img->shape == Shape::Picture && !img->picture.empty() && img->color.a >= 0.999f &&
      (img->fillMethod == FillMethod::None || img->fillAmount >= 1)) {
    Affine m = obj.worldMatrix();
    if (std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f) {
      Placement pl = place(obj, *img, m);
      SDL_Texture* t = picture(img->picture, pl.w, pl.h);
      SDL_BlendMode mode;
      if (t && SDL_GetTextureBlendMode(t, &mode) == 0 && mode == SDL_BLENDMODE_NONE) {
        Vec2 a = toScreen(m.apply(pl.mn)), b = toScreen(m.apply(pl.mx));
        out.push_back({static_cast<int>(std::lround(std::min(a.x, b.x))),
                       static_cast<int>(std::lround(std::min(a.y, b.y))),
                       static_cast<int>(std::lround(std::max(a.x, b.x))),
                       static_cast<int>(std::lround(std::max(a.y, b.y))), &obj, itemOf_[&obj]});
      }
    }
  }
  for (size_t i = 0; i < obj.childCount(); ++i) opaqueRects(*obj.child(i), out);
}

bool Renderer::coversOutput(size_t limit) {
  std::vector<PixelRect> rects;
  for (const PixelRect& r : opaque_)
    if (r.item < limit) rects.push_back(r);
  if (rects.empty()) return false;
  // Band by band between the rectangles' top and bottom edges, their spans
  // across must meet from the left edge to the right.
  std::vector<int> ys{0, h_};
  for (const PixelRect& r : rects)
    for (int y : {r.y0, r.y1})
      if (y > 0 && y < h_) ys.push_back(y);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<std::pair<int, int>> spans;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    spans.clear();
    for (const PixelRect& r : rects)
      if (r.y0 <= ys[i] && r.y1 >= ys[i + 1]) spans.push_back({r.x0, r.x1});
    std::sort(spans.begin(), spans.end());
    int reach = 0;
    for (auto [x0, x1] : spans)
      if (x0 <= reach) reach = std::max(reach, x1);
    if (reach < w_) return false;
  }
  return true;
}

void Renderer::drawScene(const SceneObject& root, bool partial) {
  cache_.beginFrame(++frame_);
  soft_.beginFrame(output(), frame_);
  prefetch(root);
  opaque_.clear();
  opaqueRects(root, opaque_);
  itemPx_.resize(items_.size());
  if (keptFrame_.baseItems() && !keptFrame_.baseDrawn()) buildBase(root);
  if (!partial) {
    drawBox(root, nullptr);
    presentAll_ = true;
  } else {
    for (const render::Box& b : damage_.boxes()) {
      drawBox(root, &b);
      presentLater(b);
    }
  }
  if (frame_ % 60 == 0) evict();
}

void Renderer::drawBox(const SceneObject& root, const render::Box* box) {
  clip_ = box;
  backTo(SDL_GetRenderTarget(r_));
  const float x0 = drawn_.left, y0 = drawn_.top, x1 = drawn_.w, y1 = drawn_.h;
  if (box)
    drawn_.left = static_cast<float>(box->x0), drawn_.top = static_cast<float>(box->y0),
    drawn_.w = static_cast<float>(box->x1), drawn_.h = static_cast<float>(box->y1);
  const double area = box ? static_cast<double>(box->area()) : static_cast<double>(w_) * h_;
  from_ = 0;
  if (keptFrame_.baseDrawn()) {
    SDL_Rect r = box ? SDL_Rect{box->x0, box->y0, box->x1 - box->x0, box->y1 - box->y0} : SDL_Rect{0, 0, w_, h_};
    SDL_RenderCopy(r_, keptFrame_.base(), &r, &r);
    drawn_.px += area;
    from_ = keptFrame_.baseItems();
  } else {
    const double clearPx = coversOutput(SIZE_MAX) ? 0 : area;
    if (!box) clearPx_ = clearPx;
    if (clearPx > 0) clear();
  }
  cursor_ = 0;
  drawObject(root);
  from_ = 0;
  drawn_.left = x0, drawn_.top = y0, drawn_.w = x1, drawn_.h = y1;
  clip_ = nullptr;
  backTo(SDL_GetRenderTarget(r_));
}

void Renderer::backTo(SDL_Texture* target) {
  SDL_SetRenderTarget(r_, target);
  if (!clip_) {
    SDL_RenderSetClipRect(r_, nullptr);
    return;
  }
  const SDL_Rect r{clip_->x0, clip_->y0, clip_->x1 - clip_->x0, clip_->y1 - clip_->y0};
  SDL_RenderSetClipRect(r_, &r);
}

// The colour under everything. Within a box it is a fill: a clear would
// paint over the whole output, clip or not.
void Renderer::clear() {
  SDL_SetRenderDrawColor(r_, 250, 246, 236, 255);
  if (clip_) {
    const SDL_Rect r{clip_->x0, clip_->y0, clip_->x1 - clip_->x0, clip_->y1 - clip_->y0};
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(r_, &r);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    drawn_.px += static_cast<double>(clip_->area());
    return;
  }
  SDL_RenderClear(r_);
  drawn_.px += static_cast<double>(w_) * h_;
}

void Renderer::buildBase(const SceneObject& root) {
  SDL_Texture* base = keptFrame_.baseToDraw(output());
  if (!base) return;
  const size_t items = keptFrame_.baseItems();
  SDL_Texture* was = SDL_GetRenderTarget(r_);
  SDL_SetRenderTarget(r_, base);
  if (!coversOutput(items)) clear();
  cursor_ = 0;
  from_ = 0;
  to_ = items;
  drawObject(root);
  to_ = SIZE_MAX;
  backTo(was);
  keptFrame_.baseIsDrawn();
}

SDL_Surface* Renderer::lockOutput() {
  if (accelerated_) return nullptr;
  SDL_Surface* out = SDL_GetRenderTarget(r_) ? nullptr : surface_ ? surface_ : SDL_GetWindowSurface(window_);
  if (!out || out->w != w_ || out->h != h_ || out->format->BytesPerPixel != 4 ||
      (out->format->format != SDL_PIXELFORMAT_ARGB8888 && out->format->format != SDL_PIXELFORMAT_RGB888))
    return nullptr;
  SDL_RenderFlush(r_);  // what is queued goes under what is drawn now
  if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return nullptr;
  return out;
}

void Renderer::unlockOutput(SDL_Surface* out) {
  if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
}

bool Renderer::moveKept(render::Damage::Shift s) {
  const int w = w_ - std::abs(s.dx), rows = h_ - std::abs(s.dy);
  if (w <= 0 || rows <= 0) return false;
  if (!persistent()) return kept_ && keptFrame_.move(output(), s.dx, s.dy);
  SDL_Surface* out = lockOutput();
  if (!out) return false;
  auto* px = static_cast<uint8_t*>(out->pixels);
  const size_t to = static_cast<size_t>(std::max(s.dx, 0)) * 4, from = static_cast<size_t>(std::max(-s.dx, 0)) * 4;
  auto row = [&](int y) { return px + static_cast<ptrdiff_t>(y) * out->pitch; };
  // Rows moving down go from the bottom up, so none is overwritten before it moves.
  for (int k = 0; k < rows; ++k) {
    const int y = s.dy > 0 ? h_ - 1 - k : k;
    std::memmove(row(y) + to, row(y - s.dy) + from, static_cast<size_t>(w) * 4);
  }
  unlockOutput(out);
  presentAll_ = true;
  return true;
}

bool Renderer::overOutput(const SDL_Rect& to, const Paint& paint) {
  int x0 = std::max(to.x, 0), y0 = std::max(to.y, 0);
  int x1 = std::min(to.x + to.w, w_), y1 = std::min(to.y + to.h, h_);
  if (clip_) {
    x0 = std::max(x0, clip_->x0), y0 = std::max(y0, clip_->y0);
    x1 = std::min(x1, clip_->x1), y1 = std::min(y1, clip_->y1);
  }
  if (x0 >= x1 || y0 >= y1) return true;
  const int w = x1 - x0, h = y1 - y0;
  if (SDL_Surface* out = lockOutput()) {
    const int pitch = out->pitch / 4;
    paint(static_cast<uint32_t*>(out->pixels) + static_cast<ptrdiff_t>(y0) * pitch + x0, pitch, x0, y0, w, h);
    unlockOutput(out);
    return true;
  }
  int pitch = 0;
  uint32_t* px = soft_.lockScratch(w, h, pitch);
  if (!px) return false;
  const SDL_Rect box{x0, y0, w, h};
  const bool read = SDL_RenderReadPixels(r_, &box, SDL_PIXELFORMAT_ARGB8888, px, pitch) == 0;
  if (read) paint(px, pitch / 4, x0, y0, w, h);
  SDL_Texture* scratch = soft_.unlockScratch();
  if (!read) return false;
  SDL_SetTextureBlendMode(scratch, SDL_BLENDMODE_NONE);
  const SDL_Rect area{0, 0, w, h};
  SDL_RenderCopy(r_, scratch, &area, &box);
  return true;
}

// A scene's first frame meets all its pictures at once: gathered first, the
// new ones are rasterised side by side instead of one by one mid-frame.
void Renderer::prefetch(const SceneObject& root) {
  storeRasterised();  // what the background rasterised since the last frame, in before any stand-in is chosen
  standIn_ = false;
  pictures_.beginFrame(gameTime().frameCount);
  gatherPictures(root);
  storeRasterised();
  if (!pictures_.startBackground()) storeRasterised();  // no thread for it: drawn at their own size now
}

// Asks for every picture drawObject will draw, at the size it will draw it.
void Renderer::gatherPictures(const SceneObject& obj) {
  if (!obj.activeSelf() || obj.destroyed()) return;
  const Image* img = obj.image.get();
  if (img && img->shape == Shape::Picture && !img->picture.empty() && img->color.a > 0.001f) {
    Placement pl = place(obj, *img, obj.worldMatrix());
    want(img->picture, pl.w, pl.h, &obj);
  }
  for (size_t i = 0; i < obj.childCount(); ++i) gatherPictures(*obj.child(i));
  // Particle pictures come from an atlas where they are batched, and on the
  // software path from the particle canvas, which rasterises its own.
  if (obj.particles && !accelerated_ && particlePath_ == ParticlePath::Each) {
    const ParticleOverlay& po = *obj.particles;
    Vec2 scale = obj.worldMatrix().scale();
    for (const Particle& p : po.particles())
      if (p.picture >= 0 && static_cast<size_t>(p.picture) < po.pictures.size()) {
        int px = render::particlePixels(p, scale);
        want(po.pictures[static_cast<size_t>(p.picture)], px, px);
      }
  }
}

// Whether the item walked next is drawn in this pass; counts what it draws.
class Renderer::ItemPass {
 public:
  ItemPass(Renderer& r) : r_(r), k_(r.cursor_++), px_(r.drawn_.px) {}
  ~ItemPass() {
    if (k_ < r_.itemPx_.size() && drawn()) r_.itemPx_[k_] = r_.drawn_.px - px_;
  }
  // Within the box being drawn, only the items that reach into it.
  bool drawn() const {
    return k_ >= r_.from_ && k_ < r_.to_ &&
           (!r_.clip_ || k_ >= r_.itemBoxes_.size() || r_.itemBoxes_[k_].meets(*r_.clip_));
  }

 private:
  Renderer& r_;
  size_t k_;
  double px_;
};

void Renderer::drawObject(const SceneObject& obj) {
  if (!obj.activeSelf() || obj.destroyed() || cursor_ >= to_) return;
  if (ownsItem(obj)) {
    ItemPass item(*this);
    if (item.drawn()) {
      if (obj.image) drawImage(obj, *obj.image);
      if (obj.text) drawText(obj, *obj.text);
      if (obj.line) drawLine(obj);
      if (obj.paint) drawPaint(obj);
    }
  }
  auto overlay = [&] {
    ItemPass item(*this);
    if (item.drawn()) drawParticles(obj);
  };
  belowInDrawOrder(obj, overlay, [&](const SceneObject& c) { drawObject(c); });
}

// The items of drawObject's walk, in its order, each with a hash of its look;
// one in motion by itself never matches the last frame's.
void Renderer::listItems(const SceneObject& obj) {
  if (!obj.activeSelf() || obj.destroyed()) return;
  auto add = [&](FrameHash& h, bool overlay, render::Damage::Item& motion) {
    items_.push_back(h.animated() ? ~h.value() ^ static_cast<uint64_t>(frame_) * 0x9E3779B97F4A7C15ull : h.value());
    itemBoxes_.push_back(itemBox(obj, overlay));
    motion.key = obj.id() * 2 + (overlay ? 1 : 0);
    motion.look = items_.back();
    motion.box = itemBoxes_.back();
    if (h.animated()) motion.still = motion.look;
    looks_.push_back(motion);
  };
  if (ownsItem(obj)) {
    const Affine m = obj.worldMatrix();
    FrameHash h, still;
    render::Damage::Item motion;
    render::TileEdges e;
    if (obj.image && !obj.text && !obj.line && !obj.paint && obj.image->tiled && tileEdges(obj, *obj.image, m, e)) {
      // Where its tiles fall is its look; its offset shows only through them.
      h.all(obj.id(), m, obj.size(), obj.pivot());
      obj.image->hashDrawable(h, false);
      h.all(e.xs, e.ys);
      still.all(obj.id(), m, obj.size(), obj.pivot());
      obj.image->hashDrawable(still, false);
      motion.atX = e.xs.front();
      motion.atY = e.ys.front();
      motion.slides = true;
      for (int& x : e.xs) x -= motion.atX;
      for (int& y : e.ys) y -= motion.atY;
      still.all(e.xs, e.ys);
      motion.still = still.value();
    } else {
      h.all(obj.id(), m, obj.size(), obj.pivot());
      if (obj.image) obj.image->hashDrawable(h);
      if (obj.text) obj.text->hashDrawable(h);
      if (obj.line) obj.line->hashDrawable(h);
      if (obj.paint) obj.paint->hashDrawable(h);
      if (!obj.line && !obj.paint) {
        // Pictures and labels are drawn where their matrix puts them: the
        // same moved by whole pixels is the same look moved.
        const Vec2 at = toScreen({m.tx, m.ty});
        const float ax = std::floor(at.x), ay = std::floor(at.y);
        still.all(obj.id(), m.a, m.b, m.c, m.d, at.x - ax, at.y - ay, obj.size(), obj.pivot());
        if (obj.image) obj.image->hashDrawable(still);
        if (obj.text) obj.text->hashDrawable(still);
        motion.still = still.value();
        motion.atX = static_cast<int>(ax);
        motion.atY = static_cast<int>(ay);
      } else {
        motion.still = h.value();
      }
    }
    itemOf_[&obj] = items_.size();
    add(h, false, motion);
  }
  auto overlay = [&] {
    FrameHash h;
    h.all(obj.id(), obj.worldMatrix(), obj.size(), obj.pivot());
    obj.particles->hashDrawable(h);
    render::Damage::Item motion;
    motion.still = h.value();
    add(h, true, motion);
  };
  belowInDrawOrder(obj, overlay, [&](const SceneObject& c) { listItems(c); });
}

render::Box Renderer::itemBox(const SceneObject& obj, bool overlay) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  auto at = [&](Vec2 p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  };
  const Affine m = obj.worldMatrix();
  auto rect = [&](Vec2 mn, Vec2 mx) {
    for (Vec2 c : {mn, Vec2{mx.x, mn.y}, mx, Vec2{mn.x, mx.y}}) at(toScreen(m.apply(c)));
  };
  if (overlay) {
    for (const Particle& p : obj.particles->particles())
      for (Vec2 c : render::particleQuad(p, m, static_cast<float>(h_)).corners) at(c);
  } else {
    const Vec2 size = obj.size(), mn = size * obj.pivot() * -1.f, mx = mn + size;
    if (obj.image) {
      // Fitted, covered, tiled or filled, a picture stays in its rectangle; a
      // shape's feathered edge is within the pixels spared below.
      rect(mn, mx);
      if (obj.image->shadowOffset != Vec2{}) rect(mn + obj.image->shadowOffset, mx + obj.image->shadowOffset);
    }
    if (obj.text) {
      Pic pic;
      Vec2 s[4];
      if (placeLabel(obj, *obj.text, pic, s))
        for (Vec2 c : s) at(c);
    }
    if (obj.line) {
      const LineDrawer& l = *obj.line;
      const float hw = l.width / 2;
      for (const Vec3& p : l.points)
        if (p.z >= 0) {
          Vec2 c = toScreen(p.xy());
          at({c.x - hw, c.y - hw});
          at({c.x + hw, c.y + hw});
        }
    }
    if (obj.paint) {
      Vec2 w[4];
      obj.worldCorners(w);
      for (Vec2 c : w) at(toScreen(c));
    }
  }
  if (x1 < x0) return {};
  constexpr int kSpare = 2;
  return {static_cast<int>(std::floor(x0)) - kSpare, static_cast<int>(std::floor(y0)) - kSpare,
          static_cast<int>(std::ceil(x1)) + kSpare, static_cast<int>(std::ceil(y1)) + kSpare};
}

// Drawn over the kept frame every time, never into it: it fades by itself.
void Renderer::drawToast(const std::string& text, float alpha, float scale) {
  if (!r_ || text.empty() || alpha <= 0) return;
  overdrawn_ = true;
  cursor_ = items_.size();  // not one of the scene's items
  SceneObject bubble("Toast");
  bubble.setSize({1200, 130});
  bubble.setLocalScale({scale, scale, 1});
  bubble.setLocalPosition({w_ / 2.f, 150 * scale, 0});
  SceneTree::make(bubble.image);
  bubble.image->shape = Shape::RoundRect;
  bubble.image->cornerRadius = 65;
  bubble.image->color = {0.16f, 0.2f, 0.32f, 0.88f * alpha};
  SceneTree::make(bubble.text);
  bubble.text->text = text;
  bubble.text->fontSize = 54;
  bubble.text->color = {1, 1, 1, alpha};
  drawObject(bubble);
  if (persistent()) {
    // It goes from the output with the next frame's show.
    Vec2 c[4];
    bubble.worldCorners(c);
    render::Box b;
    for (Vec2 w : c) {
      Vec2 p = toScreen(w);
      b = b.united({static_cast<int>(std::floor(p.x)) - 2, static_cast<int>(std::floor(p.y)) - 2,
                    static_cast<int>(std::ceil(p.x)) + 2, static_cast<int>(std::ceil(p.y)) + 2});
    }
    overBox_ = overBox_.united(b.clipped(w_, h_));
    presentLater(overBox_);
  }
}

bool render::encodePng(SDL_Surface* s, std::string& png, std::string& error) {
  // Into memory through a growing buffer: the file is written whole, or not at all.
  png.clear();
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    error = SDL_GetError();
    return false;
  }
  rw->hidden.unknown.data1 = &png;
  rw->size = [](SDL_RWops* c) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::string*>(c->hidden.unknown.data1)->size());
  };
  rw->seek = [](SDL_RWops* c, Sint64, int) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::string*>(c->hidden.unknown.data1)->size());
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* c, const void* ptr, size_t size, size_t num) -> size_t {
    static_cast<std::string*>(c->hidden.unknown.data1)->append(static_cast<const char*>(ptr), size * num);
    return num;
  };
  rw->close = [](SDL_RWops* c) -> int {
    SDL_FreeRW(c);
    return 0;
  };
  if (IMG_SavePNG_RW(s, rw, 1) != 0 || png.empty()) {
    error = IMG_GetError();
    return false;
  }
  return true;
}

bool Renderer::screenshot(const std::string& pngPath) {
  if (!r_) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) return false;
  // Read back without alpha: a render target keeps it and the PNG would be see-through.
  std::string png, why = SDL_GetError();
  bool ok = SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) == 0 &&
            render::encodePng(s, png, why) && writeOutput(pngPath, png, why);
  if (!ok) log().error("cannot write screenshot " + pngPath + ": " + why);
  SDL_FreeSurface(s);
  return ok;
}

long Renderer::pixelAt(Vec2 world) {
  Vec2 s = toScreen(world);
  SDL_Rect at{static_cast<int>(s.x), static_cast<int>(s.y), 1, 1};
  if (!r_ || at.x < 0 || at.y < 0 || at.x >= w_ || at.y >= h_) return -1;
  Uint8 rgb[4] = {};
  if (SDL_RenderReadPixels(r_, &at, SDL_PIXELFORMAT_RGB24, rgb, 4) != 0) return -1;
  return (long{rgb[0]} << 16) | (long{rgb[1]} << 8) | rgb[2];
}

}  // namespace pw
