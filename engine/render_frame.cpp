// The frame: hashing what the scene shows, keeping the last frame while the
// hash holds, rasterising a frame's new pictures up front, the scene walk in
// sibling order, the toast over everything, and screenshots.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/line.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/paint_canvas.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/render_hash.h"
#include "engine/ui.h"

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

}  // namespace

// The kept frame: a target texture of the output's size, made when needed.
bool Renderer::frameTarget() {
  int tw = 0, th = 0;
  if (target_) SDL_QueryTexture(target_, nullptr, nullptr, &tw, &th);
  if (target_ && tw == w_ && th == h_) return true;
  if (target_) SDL_DestroyTexture(target_);
  kept_ = false;
  target_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w_, h_);
  if (target_) SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
  return target_ != nullptr;
}

// A still screen need not be drawn again: the last frame is kept in a texture
// and drawn afresh only when something visible changed. Window and headless
// runs take the same path, so tests see a stale frame if a change is missed.
bool Renderer::refresh(SceneObject& root) {
  if (!r_) return false;
  FrameHash hash;
  hashObject(root, hash);
  direct_ = !frameTarget();
  if (direct_) {
    drawScene(root);
    return true;
  }
  if (kept_ && !hash.animated() && hash.value() == lastHash_) return false;
  SDL_SetRenderTarget(r_, target_);
  drawScene(root);
  SDL_SetRenderTarget(r_, nullptr);
  lastHash_ = hash.value();
  kept_ = !hash.animated();
  return true;
}

void Renderer::show() {
  if (r_ && !direct_) SDL_RenderCopy(r_, target_, nullptr, nullptr);
}

void Renderer::drawScene(const SceneObject& root) {
  ++frame_;
  prefetch(root);
  SDL_SetRenderDrawColor(r_, 250, 246, 236, 255);
  SDL_RenderClear(r_);
  drawObject(root);
  if (frame_ % 60 == 0) evict();
}

// A scene's first frame meets all its pictures at once: gathered first, the
// new ones are rasterised side by side instead of one by one mid-frame.
void Renderer::prefetch(const SceneObject& root) {
  joinAhead();
  gatherPictures(root);
  rasterisePending();
}

// Asks for every picture drawObject will draw, at the size it will draw it.
void Renderer::gatherPictures(const SceneObject& obj) {
  if (!obj.activeSelf() || obj.destroyed()) return;
  const Image* img = obj.image.get();
  if (img && img->shape == Shape::Picture && !img->picture.empty() && img->color.a > 0.001f) {
    Placement pl = place(obj, *img, obj.worldMatrix());
    want(img->picture, pl.w, pl.h);
  }
  for (size_t i = 0; i < obj.childCount(); ++i) gatherPictures(*obj.child(i));
  if (obj.particles && !obj.particles->particles().empty()) {
    const ParticleOverlay& po = *obj.particles;
    Vec2 scale = obj.worldMatrix().scale();
    for (const Particle& p : po.particles())
      if (p.picture >= 0 && static_cast<size_t>(p.picture) < po.pictures.size()) {
        int px = particlePixels(p, scale);
        want(po.pictures[static_cast<size_t>(p.picture)], px, px);
      }
  }
}

void Renderer::drawObject(const SceneObject& obj) {
  if (!obj.activeSelf() || obj.destroyed()) return;
  if (obj.image) drawImage(obj, *obj.image);
  if (obj.text) drawText(obj, *obj.text);
  if (obj.line) drawLine(obj);
  if (obj.paint) drawPaint(obj);
  // The overlay is drawn over the object's subtree, or under a named child.
  bool overlayDone = !obj.particles;
  for (size_t i = 0; i < obj.childCount(); ++i) {
    const SceneObject& c = *obj.child(i);
    if (!overlayDone && !obj.particles->drawBefore.empty() && c.name() == obj.particles->drawBefore) {
      drawParticles(obj);
      overlayDone = true;
    }
    drawObject(c);
  }
  if (!overlayDone) drawParticles(obj);
}

// Drawn over the kept frame every time, never into it: it fades by itself.
void Renderer::drawToast(const std::string& text, float alpha, float scale) {
  if (!r_ || text.empty() || alpha <= 0) return;
  SceneObject bubble("Toast");
  bubble.setSize({1200, 130});
  bubble.setLocalScale({scale, scale, 1});
  bubble.setLocalPosition({w_ / 2.f, 150 * scale, 0});
  bubble.image = std::make_unique<Image>();
  bubble.image->shape = Shape::RoundRect;
  bubble.image->cornerRadius = 65;
  bubble.image->color = {0.16f, 0.2f, 0.32f, 0.88f * alpha};
  bubble.text = std::make_unique<Text>();
  bubble.text->text = text;
  bubble.text->fontSize = 54;
  bubble.text->color = {1, 1, 1, alpha};
  drawObject(bubble);
}

bool Renderer::screenshot(const std::string& pngPath) {
  if (!r_) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) return false;
  // Read back without alpha: a render target keeps it and the PNG would be see-through.
  bool ok = SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) == 0;
  if (ok) {
    std::string tmp = pngPath + ".tmp";
    ok = IMG_SavePNG(s, tmp.c_str()) == 0 && std::rename(tmp.c_str(), pngPath.c_str()) == 0;
    if (!ok) log().error("cannot write screenshot " + pngPath + ": " + IMG_GetError());
  }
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
