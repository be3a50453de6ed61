#include "engine/render.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/line.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/particles.h"
#include "engine/paths.h"
#include "engine/ui.h"

namespace pw {

namespace {

// Rasterise at a size rounded up to 1/8 of an octave, so a squash or a scale
// tween reuses a few textures instead of making one per frame.
int bucket(float v) {
  if (v <= 8) return 8;
  int p = static_cast<int>(std::floor(std::log2(v)));
  int step = std::max(1, 1 << std::max(0, p - 3));
  return (static_cast<int>(std::ceil(v)) + step - 1) / step * step;
}

SDL_Color toSdl(Color c) {
  auto ch = [](float v) { return static_cast<Uint8>(std::lround(clamp01(v) * 255.f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

struct Geometry {
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  void vertex(Vec2 p, SDL_Color c, float u = 0, float w = 0) { v.push_back({{p.x, p.y}, c, {u, w}}); }
  void tri(int a, int b, int c) { idx.insert(idx.end(), {a, b, c}); }
  void draw(SDL_Renderer* r, SDL_Texture* t) {
    if (!idx.empty()) SDL_RenderGeometry(r, t, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
    v.clear();
    idx.clear();
  }
};

const std::string& fontFile() {
  static const std::string f = [] {
    std::string p = findResource("fonts/Andika-Bold.ttf");
    if (!p.empty()) return p;
    for (const char* c : {"/usr/share/fonts/truetype/andika/Andika-Bold.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"})
      if (std::filesystem::exists(c)) return std::string(c);
    return std::string();
  }();
  return f;
}

bool isOpaque(SDL_Surface* s) {
  if (!s->format->Amask) return true;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  bool opaque = s->format->BytesPerPixel == 4;
  for (int y = 0; y < s->h && opaque; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & s->format->Amask) != s->format->Amask) {
        opaque = false;
        break;
      }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  return opaque;
}

// Width and height of an SVG from its root element: width/height, else viewBox.
bool svgSize(const std::string& file, float& w, float& h) {
  std::ifstream in(file, std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  size_t start = head.find("<svg");
  size_t end = start == std::string::npos ? start : head.find('>', start);
  if (end == std::string::npos) return false;
  std::string tag = head.substr(start, end - start);
  auto attr = [&](const std::string& name) -> std::string {
    size_t p = tag.find(" " + name + "=\"");
    if (p == std::string::npos) return "";
    p += name.size() + 3;
    size_t q = tag.find('"', p);
    return q == std::string::npos ? "" : tag.substr(p, q - p);
  };
  auto number = [](const std::string& v) { return std::strtof(v.c_str(), nullptr); };
  std::string ws = attr("width"), hs = attr("height");
  if (!ws.empty() && !hs.empty() && ws.back() != '%' && hs.back() != '%') {
    w = number(ws);
    h = number(hs);
  } else {
    std::istringstream vb(attr("viewBox"));
    float x = 0, y = 0;
    vb >> x >> y >> w >> h;
    if (!vb) return false;
  }
  return w > 0 && h > 0;
}

// A full-screen SVG takes far longer to rasterise than everything else on
// screen together. Cut into horizontal bands, each its own document with a
// viewBox on one band, it rasterises on every core at once; the bands meet
// without seams because each scanline's coverage depends on that line alone.
SDL_Surface* rasteriseInBands(const std::string& file, int w, int h, int bands) {
  std::ifstream in(file, std::ios::binary);
  std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = doc.find("<svg");
  size_t end = start == std::string::npos ? start : doc.find('>', start);
  float vw = 0, vh = 0;
  if (end == std::string::npos || doc[end - 1] == '/' || !svgSize(file, vw, vh)) return nullptr;
  float vx = 0, vy = 0;
  std::string tag = doc.substr(start, end - start);
  size_t vb = tag.find(" viewBox=\"");
  if (vb != std::string::npos) {
    std::istringstream box(tag.substr(vb + 10));
    box >> vx >> vy >> vw >> vh;
    if (!box || vw <= 0 || vh <= 0) return nullptr;
  }
  // The root keeps its other attributes (inherited paint, namespaces).
  std::string root = tag;
  for (std::string a : {" width=\"", " height=\"", " viewBox=\""}) {
    size_t p = root.find(a);
    if (p == std::string::npos) continue;
    size_t q = root.find('"', p + a.size());
    if (q == std::string::npos) return nullptr;
    root.erase(p, q + 1 - p);
  }
  // The same uniform scale as a whole-picture rasterisation.
  float scale = std::min(static_cast<float>(w) / vw, static_cast<float>(h) / vh);
  int outW = static_cast<int>(std::ceil(vw * scale)), outH = static_cast<int>(std::ceil(vh * scale));
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return nullptr;
  std::string body = doc.substr(end + 1);
  std::vector<SDL_Surface*> parts(static_cast<size_t>(bands), nullptr);
  auto band = [&](int k) {
    int r0 = outH * k / bands, r1 = outH * (k + 1) / bands;
    if (r1 <= r0) return;
    std::ostringstream head;
    head.imbue(std::locale::classic());
    head.precision(9);
    head << root << " width=\"" << vw << "\" height=\"" << (r1 - r0) / scale << "\" viewBox=\"" << vx << " "
         << vy + r0 / scale << " " << vw << " " << (r1 - r0) / scale << "\">";
    std::string part = head.str() + body;
    SDL_RWops* rw = SDL_RWFromConstMem(part.data(), static_cast<int>(part.size()));
    if (rw) {
      parts[static_cast<size_t>(k)] = IMG_LoadSizedSVG_RW(rw, outW, r1 - r0);
      SDL_RWclose(rw);
    }
  };
  std::vector<std::thread> threads;
  for (int k = 1; k < bands; ++k) {
    try {
      threads.emplace_back(band, k);
    } catch (const std::system_error&) {
      band(k);  // no thread to be had: this band here, then
    }
  }
  band(0);
  for (auto& t : threads) t.join();
  bool ok = true;
  for (int k = 0; k < bands; ++k) {
    SDL_Surface* s = parts[static_cast<size_t>(k)];
    int r0 = outH * k / bands, r1 = outH * (k + 1) / bands;
    if (r1 <= r0) continue;
    if (!s) {
      ok = false;
      continue;
    }
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_Rect src{0, 0, std::min(s->w, outW), std::min(s->h, r1 - r0)};
    SDL_Rect dst{0, r0, src.w, src.h};
    SDL_BlitSurface(s, &src, out, &dst);
    SDL_FreeSurface(s);
  }
  if (!ok) {
    SDL_FreeSurface(out);
    return nullptr;
  }
  return out;
}

}  // namespace

Renderer::Renderer() = default;
Renderer::~Renderer() { shutdown(); }

static void commonHints() { SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear"); }

bool Renderer::init(SDL_Window* window, bool software) {
  commonHints();
  if (!software) r_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r_) {
    if (!software) log().warn(std::string("no accelerated renderer (") + SDL_GetError() + "); using software");
    r_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r_) {
    log().error(std::string("cannot create a renderer: ") + SDL_GetError());
    return false;
  }
  SDL_RendererInfo ri;
  SDL_GetRendererInfo(r_, &ri);
  driver_ = ri.name;
  accelerated_ = (ri.flags & SDL_RENDERER_ACCELERATED) != 0;
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  updateOutputSize();
  return true;
}

bool Renderer::initHeadless(int w, int h) {
  commonHints();
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) return false;
  r_ = SDL_CreateSoftwareRenderer(surface_);
  if (!r_) return false;
  driver_ = "software (headless)";
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  w_ = w;
  h_ = h;
  return true;
}

void Renderer::resizeHeadless(int w, int h) {
  dropCaches();
  if (r_) SDL_DestroyRenderer(r_);
  if (surface_) SDL_FreeSurface(surface_);
  r_ = nullptr;
  surface_ = nullptr;
  initHeadless(w, h);
}

void Renderer::updateOutputSize() {
  if (r_ && !surface_) SDL_GetRendererOutputSize(r_, &w_, &h_);
}

void Renderer::shutdown() {
  dropCaches();
  if (target_) SDL_DestroyTexture(target_);
  target_ = nullptr;
  for (auto& [px, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
  if (r_) SDL_DestroyRenderer(r_);
  if (surface_) SDL_FreeSurface(surface_);
  r_ = nullptr;
  surface_ = nullptr;
}

void Renderer::dropCaches() {
  for (auto& [k, p] : pics_) SDL_DestroyTexture(p.tex);
  for (auto& [k, p] : texts_) SDL_DestroyTexture(p.tex);
  pics_.clear();
  texts_.clear();
}

const Renderer::PicInfo& Renderer::info(const std::string& name) {
  auto it = infos_.find(name);
  if (it != infos_.end()) return it->second;
  PicInfo pi;
  std::string rel = "images/" + name;
  pi.file = findResource(rel, {".svg", ".png", ".jpg", ""});
  if (pi.file.empty()) {
    log().warn("missing picture " + rel + " (looked in " + resourceRoots() + ")");
  } else {
    pi.svg = pi.file.size() > 4 && pi.file.compare(pi.file.size() - 4, 4, ".svg") == 0;
    // An SVG's shape comes from its header: rasterising it just to measure
    // would double the cost of the first frame.
    float sw = 0, sh = 0;
    if (pi.svg && svgSize(pi.file, sw, sh)) {
      pi.w = static_cast<int>(sw);
      pi.h = static_cast<int>(sh);
      pi.aspect = sw / sh;
      return infos_.emplace(name, pi).first->second;
    }
    SDL_Surface* s = IMG_Load(pi.file.c_str());
    if (!s) {
      log().warn("cannot read picture " + pi.file + ": " + IMG_GetError());
      pi.file.clear();
    } else {
      pi.w = s->w;
      pi.h = s->h;
      pi.aspect = s->h > 0 ? static_cast<float>(s->w) / static_cast<float>(s->h) : 1.f;
      SDL_FreeSurface(s);
    }
  }
  return infos_.emplace(name, pi).first->second;
}

float Renderer::pictureAspect(const std::string& name) { return info(name).aspect; }
bool Renderer::pictureExists(const std::string& name) { return !info(name).file.empty(); }

SDL_Texture* Renderer::picture(const std::string& name, int w, int h, float* aspect) {
  const PicInfo& pi = info(name);
  if (aspect) *aspect = pi.aspect;
  if (pi.file.empty() || !r_) return nullptr;
  int bw = pi.svg ? bucket(static_cast<float>(w)) : pi.w;
  int bh = pi.svg ? bucket(static_cast<float>(h)) : pi.h;
  bw = std::clamp(bw, 1, 4096);
  bh = std::clamp(bh, 1, 4096);
  std::string key = name + "@" + std::to_string(bw) + "x" + std::to_string(bh);
  auto it = pics_.find(key);
  if (it != pics_.end()) {
    it->second.lastUsed = frame_;
    return it->second.tex;
  }
  if (collecting_) {
    if (std::none_of(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.key == key; }))
      pending_.push_back({key, pi.file, pi.svg, bw, bh, nullptr, {}});
    return nullptr;
  }
  Pending one{key, pi.file, pi.svg, bw, bh, nullptr, {}};
  rasterise(one);
  return store(one);
}

// Works on files and surfaces only, so several can run at once.
void Renderer::rasterise(Pending& p) {
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  if (p.svg && cores > 1 && p.w * p.h >= 1024 * 512) {
    p.surface = rasteriseInBands(p.file, p.w, p.h, std::min(cores, 8));
    if (p.surface) return;
  }
  if (p.svg) {
    // Plain IMG_Load rasterises at the file's nominal size, which is blurry
    // when stretched: rasterise at the drawn size instead.
    SDL_RWops* rw = SDL_RWFromFile(p.file.c_str(), "rb");
    if (rw) {
      p.surface = IMG_LoadSizedSVG_RW(rw, p.w, p.h);
      SDL_RWclose(rw);
    }
  } else {
    p.surface = IMG_Load(p.file.c_str());
  }
  if (!p.surface) p.error = IMG_GetError();
}

SDL_Texture* Renderer::store(Pending& p) {
  SDL_Surface* s = p.surface;
  p.surface = nullptr;
  if (!s) {
    log().warnOnce("pic:" + p.file, "cannot rasterise picture " + p.file + ": " + p.error);
    return nullptr;
  }
  // Opaque pictures (full-screen backgrounds) skip blending: on a software
  // GL that halves what a large quad costs.
  bool opaque = isOpaque(s);
  SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
  SDL_FreeSurface(s);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  pics_[p.key] = {t, p.w, p.h, frame_};
  return t;
}

// A scene's first frame meets all its pictures at once; rasterised one by
// one they would take most of the start-up.
void Renderer::prefetch(SceneObject& root) {
  collecting_ = true;
  drawObject(root);
  collecting_ = false;
  if (pending_.empty()) return;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < pending_.size();) rasterise(pending_[i]);
  };
  size_t helpers = std::min<size_t>(pending_.size(), std::max(1u, std::thread::hardware_concurrency())) - 1;
  std::vector<std::thread> threads;
  try {
    for (size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer helpers, or none: this thread takes what is left.
  }
  work();
  for (auto& t : threads) t.join();
  for (Pending& p : pending_) store(p);
  pending_.clear();
}

_TTF_Font* Renderer::font(int px) {
  auto it = fonts_.find(px);
  if (it != fonts_.end()) return it->second;
  if (fontMissing_) return nullptr;
  if (fontFile().empty()) {
    log().error("no font found (install fonts-sil-andika); text is not drawn");
    fontMissing_ = true;
    return nullptr;
  }
  TTF_Font* f = TTF_OpenFont(fontFile().c_str(), px);
  if (!f) {
    log().error("cannot open font " + fontFile() + ": " + TTF_GetError());
    fontMissing_ = true;
    return nullptr;
  }
  fonts_[px] = f;
  return f;
}

void Renderer::evict() {
  auto drop = [&](auto& cache) {
    for (auto it = cache.begin(); it != cache.end();) {
      if (frame_ - it->second.lastUsed > 120) {
        SDL_DestroyTexture(it->second.tex);
        it = cache.erase(it);
      } else {
        ++it;
      }
    }
  };
  drop(pics_);
  drop(texts_);
}

namespace {

// FNV-1a over everything that changes what a frame looks like.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void add(const T& v) {
    bytes(&v, sizeof v);
  }
  void add(const std::string& s) { bytes(s.data(), s.size()); }
};

void hashObject(const SceneObject& o, Hasher& h, bool& animated) {
  if (!o.activeSelf() || o.destroyed()) return;
  Affine m = o.worldMatrix();
  h.add(o.id());
  h.add(m);
  h.add(o.size());
  h.add(o.pivot());
  if (const Image* i = o.image.get()) {
    h.add(i->picture);
    h.add(i->color);
    h.add(i->fillAmount);
    h.add(i->textureOffset);
    h.add(static_cast<int>(i->fillMethod) * 16 + static_cast<int>(i->shape) * 4 + static_cast<int>(i->fit));
  }
  if (const Text* t = o.text.get()) {
    h.add(t->text);
    h.add(t->color);
    h.add(t->fontSize);
  }
  if (o.line)
    for (const Vec3& p : o.line->points) h.add(p);
  if (o.particles && !o.particles->particles().empty()) animated = true;
  for (size_t i = 0; i < o.childCount(); ++i) hashObject(*o.child(i), h, animated);
}

}  // namespace

void Renderer::draw(SceneObject& root) {
  if (!r_) return;
  if (accelerated_) {
    // A still menu need not be drawn again: the last frame is kept in a
    // texture and only redrawn when something visible changed.
    Hasher hash;
    bool animated = false;
    hashObject(root, hash, animated);
    int tw = 0, th = 0;
    if (target_) SDL_QueryTexture(target_, nullptr, nullptr, &tw, &th);
    if (!target_ || tw != w_ || th != h_) {
      if (target_) SDL_DestroyTexture(target_);
      target_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w_, h_);
      if (target_) SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
      lastHash_ = 0;
    }
    if (target_) {
      if (animated || hash.h != lastHash_) {
        SDL_SetRenderTarget(r_, target_);
        drawScene(root);
        SDL_SetRenderTarget(r_, nullptr);
        lastHash_ = animated ? 0 : hash.h;
      }
      SDL_RenderCopy(r_, target_, nullptr, nullptr);
      return;
    }
  }
  drawScene(root);
}

void Renderer::drawScene(SceneObject& root) {
  ++frame_;
  prefetch(root);
  SDL_SetRenderDrawColor(r_, 250, 246, 236, 255);
  SDL_RenderClear(r_);
  drawObject(root);
  if (frame_ % 60 == 0) evict();
}

void Renderer::drawToast(const std::string& text, float alpha, float scale) {
  if (text.empty() || alpha <= 0) return;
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

void Renderer::drawObject(SceneObject& obj) {
  if (!obj.activeSelf() || obj.destroyed()) return;
  if (obj.image) drawImage(obj, *obj.image);
  if (collecting_) {
    for (size_t i = 0; i < obj.childCount(); ++i) drawObject(*obj.child(i));
    return;
  }
  if (obj.text) drawText(obj, *obj.text);
  if (obj.line) drawLine(obj);
  for (size_t i = 0; i < obj.childCount(); ++i) drawObject(*obj.child(i));
  // The overlay is drawn over the object's subtree.
  if (obj.particles) drawParticles(obj);
}

namespace {

// Rounded rectangle or ellipse outline in local units, counter-clockwise.
std::vector<Vec2> roundedOutline(Vec2 mn, Vec2 mx, float radius, bool ellipse) {
  std::vector<Vec2> pts;
  Vec2 c = (mn + mx) * 0.5f, h = (mx - mn) * 0.5f;
  if (ellipse) {
    for (int i = 0; i < 48; ++i) {
      float a = static_cast<float>(i) / 48.f * 6.2831853f;
      pts.push_back({c.x + std::cos(a) * h.x, c.y + std::sin(a) * h.y});
    }
    return pts;
  }
  float r = std::min({radius, h.x, h.y});
  if (r <= 0.5f) return {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}};
  Vec2 centers[4] = {{mx.x - r, mn.y + r}, {mx.x - r, mx.y - r}, {mn.x + r, mx.y - r}, {mn.x + r, mn.y + r}};
  for (int q = 0; q < 4; ++q)
    for (int i = 0; i <= 8; ++i) {
      float a = (-90.f + 90.f * q + 90.f * i / 8.f) * kDegToRad;
      pts.push_back({centers[q].x + std::cos(a) * r, centers[q].y + std::sin(a) * r});
    }
  return pts;
}

// Solid convex polygon with a one-pixel feathered edge for smooth borders.
void fillPolygon(SDL_Renderer* r, const std::vector<Vec2>& screenPts, SDL_Color col) {
  if (screenPts.size() < 3 || col.a == 0) return;
  Geometry g;
  Vec2 c{0, 0};
  for (Vec2 p : screenPts) c = c + p;
  c = c * (1.f / static_cast<float>(screenPts.size()));
  SDL_Color clear = col;
  clear.a = 0;
  int n = static_cast<int>(screenPts.size());
  g.vertex(c, col);
  for (Vec2 p : screenPts) {
    Vec2 d = p - c;
    float len = std::max(0.001f, d.length());
    Vec2 inner = p - d * (0.5f / len), outer = p + d * (0.5f / len);
    g.vertex(inner, col);
    g.vertex(outer, clear);
  }
  for (int i = 0; i < n; ++i) {
    int a = 1 + 2 * i, b = 1 + 2 * ((i + 1) % n);
    g.tri(0, a, b);
    g.tri(a, a + 1, b + 1);
    g.tri(a, b + 1, b);
  }
  g.draw(r, nullptr);
}

// Every textured quad here is a rectangle on screen (rotation and scale, no
// skew), so it goes through RenderCopyEx: faster than geometry, and SDL 2.26's
// software renderer draws one triangle of a textured quad with the wrong
// mapping.
void texturedQuad(SDL_Renderer* r, SDL_Texture* t, const Vec2 s[4], float u0, float v0, float u1, float v1,
                  SDL_Color col) {
  int tw = 0, th = 0;
  if (SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return;
  Vec2 e1 = s[1] - s[0], e2 = s[3] - s[0];
  float w = e1.length(), h = e2.length();
  if (w < 0.01f || h < 0.01f) return;
  Vec2 c = (s[0] + s[2]) * 0.5f;
  double angle = std::atan2(e1.y, e1.x) / kDegToRad;
  bool mirrored = e1.x * e2.y - e1.y * e2.x > 0;
  SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
               std::max(1, static_cast<int>(std::lround((u1 - u0) * tw))),
               std::max(1, static_cast<int>(std::lround((v1 - v0) * th)))};
  SDL_FRect dst{c.x - w / 2, c.y - h / 2, w, h};
  SDL_SetTextureColorMod(t, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(t, col.a);
  SDL_RenderCopyExF(r, t, &src, &dst, angle, nullptr, mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

}  // namespace

void Renderer::drawImage(SceneObject& obj, Image& img) {
  if (img.color.a <= 0.001f) return;
  Affine m = obj.worldMatrix();
  Vec2 size = obj.size();
  Vec2 mn = size * obj.pivot() * -1.f, mx = mn + size;
  Vec2 scale = m.scale();
  auto screen = [&](Vec2 local) { return toScreen(m.apply(local)); };

  if (img.shape != Shape::Picture) {
    if (collecting_) return;
    float rad = img.cornerRadius;
    auto outline = [&](Vec2 off) {
      std::vector<Vec2> pts = roundedOutline(mn + off, mx + off, rad, img.shape == Shape::Circle);
      for (auto& p : pts) p = screen(p);
      return pts;
    };
    if (img.shadowOffset != Vec2{}) {
      Color sc = img.shadowColor;
      sc.a *= img.color.a;
      fillPolygon(r_, outline(img.shadowOffset), toSdl(sc));
    }
    if (img.fillMethod == FillMethod::Horizontal && img.fillAmount < 1) {
      float w = (mx.x - mn.x) * clamp01(img.fillAmount);
      std::vector<Vec2> pts = roundedOutline(mn, {mn.x + w, mx.y}, rad, img.shape == Shape::Circle);
      for (auto& p : pts) p = screen(p);
      if (w > 0.5f) fillPolygon(r_, pts, toSdl(img.color));
      return;
    }
    fillPolygon(r_, outline({}), toSdl(img.color));
    return;
  }

  if (img.picture.empty()) return;
  float aspect = pictureAspect(img.picture);
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  Vec2 w = mx - mn;
  if (img.fit == Fit::Contain && w.y > 0 && w.x > 0) {
    float boxAspect = w.x / w.y;
    Vec2 c = (mn + mx) * 0.5f;
    Vec2 h = boxAspect > aspect ? Vec2{w.y * aspect / 2, w.y / 2} : Vec2{w.x / 2, w.x / aspect / 2};
    mn = c - h;
    mx = c + h;
  } else if (img.fit == Fit::Cover && w.y > 0 && w.x > 0) {
    float boxAspect = w.x / w.y;
    if (boxAspect > aspect) {
      float vis = aspect / boxAspect;  // fraction of the picture's height shown
      v0 = (1 - vis) / 2;
      v1 = 1 - v0;
    } else {
      float vis = boxAspect / aspect;
      u0 = (1 - vis) / 2;
      u1 = 1 - u0;
    }
  }
  Vec2 px = (mx - mn) * scale;
  if (img.tiled) px = Vec2{px.x / std::max(0.01f, img.tiling.x), px.y / std::max(0.01f, img.tiling.y)};
  if (img.fit == Fit::Cover) px = Vec2{px.x / std::max(0.01f, u1 - u0), px.y / std::max(0.01f, v1 - v0)};
  SDL_Texture* tex = picture(img.picture, static_cast<int>(std::fabs(px.x)), static_cast<int>(std::fabs(px.y)));
  if (!tex || collecting_) return;
  SDL_Color col = toSdl(img.color);

  if (img.shadowOffset != Vec2{}) {
    Color sc = img.shadowColor;
    sc.a *= img.color.a;
    SDL_Color scol = toSdl(sc);
    scol.r = scol.g = scol.b = 0;
    Vec2 s[4] = {screen(mn + img.shadowOffset), screen(Vec2{mx.x, mn.y} + img.shadowOffset),
                 screen(mx + img.shadowOffset), screen(Vec2{mn.x, mx.y} + img.shadowOffset)};
    texturedQuad(r_, tex, s, u0, v0, u1, v1, scol);
  }

  if (img.tiled) {
    // Tiles of the rectangle's size / tiling, shifted by the texture offset.
    Vec2 tile{(mx.x - mn.x) / std::max(0.01f, img.tiling.x), (mx.y - mn.y) / std::max(0.01f, img.tiling.y)};
    float ox = img.textureOffset.x - std::floor(img.textureOffset.x);
    float oy = img.textureOffset.y - std::floor(img.textureOffset.y);
    for (float ty = mn.y - oy * tile.y; ty < mx.y; ty += tile.y)
      for (float tx = mn.x - ox * tile.x; tx < mx.x; tx += tile.x) {
        // Clip each tile to the rectangle through its texture coordinates.
        float x0 = std::max(tx, mn.x), x1 = std::min(tx + tile.x, mx.x);
        float y0 = std::max(ty, mn.y), y1 = std::min(ty + tile.y, mx.y);
        if (x1 <= x0 || y1 <= y0) continue;
        float tu0 = (x0 - tx) / tile.x, tu1 = (x1 - tx) / tile.x;
        float tv1 = 1 - (y0 - ty) / tile.y, tv0 = 1 - (y1 - ty) / tile.y;
        Vec2 s[4] = {screen({x0, y0}), screen({x1, y0}), screen({x1, y1}), screen({x0, y1})};
        texturedQuad(r_, tex, s, tu0, tv0, tu1, tv1, col);
      }
    return;
  }

  float fill = clamp01(img.fillAmount);
  switch (img.fillMethod) {
    case FillMethod::None: break;
    case FillMethod::Horizontal:
      if (fill <= 0) return;
      u1 = u0 + (u1 - u0) * fill;
      mx.x = mn.x + (mx.x - mn.x) * fill;
      break;
    case FillMethod::Vertical:
      if (fill <= 0) return;
      v0 = v1 - (v1 - v0) * fill;
      mx.y = mn.y + (mx.y - mn.y) * fill;
      break;
    case FillMethod::Radial360: {
      if (fill <= 0) return;
      // A fan from the centre, starting at twelve o'clock.
      Geometry g;
      Vec2 c = (mn + mx) * 0.5f, h = (mx - mn) * 0.5f;
      auto uvOf = [&](Vec2 p) {
        return Vec2{u0 + (u1 - u0) * (p.x - mn.x) / (mx.x - mn.x), v0 + (v1 - v0) * (1 - (p.y - mn.y) / (mx.y - mn.y))};
      };
      auto add = [&](Vec2 p) {
        Vec2 uv = uvOf(p);
        g.vertex(screen(p), col, uv.x, uv.y);
      };
      add(c);
      int steps = std::max(2, static_cast<int>(std::ceil(96 * fill)));
      for (int i = 0; i <= steps; ++i) {
        float a = (90.f + (img.fillClockwise ? -1.f : 1.f) * 360.f * fill * i / steps) * kDegToRad;
        Vec2 d{std::cos(a), std::sin(a)};
        float t = std::min(std::fabs(d.x) > 1e-6f ? h.x / std::fabs(d.x) : 1e9f,
                           std::fabs(d.y) > 1e-6f ? h.y / std::fabs(d.y) : 1e9f);
        add(c + d * t);
        if (i > 0) g.tri(0, i, i + 1);
      }
      g.draw(r_, tex);
      return;
    }
  }
  Vec2 s[4] = {screen(mn), screen({mx.x, mn.y}), screen(mx), screen({mn.x, mx.y})};
  texturedQuad(r_, tex, s, u0, v0, u1, v1, col);
}

// The label's texture at a raster size, made once and cached.
Renderer::Pic* Renderer::textTexture(Text& txt, int px, int wrapPx, int outlinePx) {
  SDL_Color col = toSdl(txt.color), ocol = toSdl(txt.outlineColor);
  std::string key = txt.text + "|" + std::to_string(px) + "|" + std::to_string(wrapPx) + "|" +
                    std::to_string(outlinePx) + "|" + std::to_string(static_cast<int>(txt.align)) + "|" +
                    std::to_string(col.r) + "," + std::to_string(col.g) + "," + std::to_string(col.b) + "," +
                    std::to_string(ocol.r) + std::to_string(ocol.g) + std::to_string(ocol.b);
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  TTF_Font* f = font(px);
  if (!f) return nullptr;
  TTF_SetFontWrappedAlign(f, txt.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                             : txt.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                             : TTF_WRAPPED_ALIGN_CENTER);
  col.a = 255;
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, txt.text.c_str(), col, static_cast<Uint32>(wrapPx));
  if (!s) return nullptr;
  if (outlinePx > 0) {
    TTF_SetFontOutline(f, outlinePx);
    ocol.a = 255;
    SDL_Surface* o = TTF_RenderUTF8_Blended_Wrapped(f, txt.text.c_str(), ocol, static_cast<Uint32>(wrapPx + 2 * outlinePx));
    TTF_SetFontOutline(f, 0);
    if (o) {
      SDL_Rect dst{outlinePx, outlinePx, s->w, s->h};
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
      SDL_BlitSurface(s, nullptr, o, &dst);
      SDL_FreeSurface(s);
      s = o;
    }
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
  int w = s->w, h = s->h;
  SDL_FreeSurface(s);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return &(texts_[key] = {t, w, h, frame_});
}

void Renderer::drawText(SceneObject& obj, Text& txt) {
  if (txt.text.empty() || txt.color.a <= 0.001f) return;
  Affine m = obj.worldMatrix();
  Vec2 scale = m.scale();
  Vec2 size = obj.size();
  float exact = txt.fontSize * scale.y;
  Pic* pic = nullptr;
  float k = 1, lw = 0, lh = 0;
  // Too long for its box: a smaller font, wrapped again, rather than overflow.
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (exact < 4) return;
    int px = bucket(exact);
    k = exact / static_cast<float>(px);  // drawn size / raster size
    int wrapPx = txt.wrap && size.x > 0 ? static_cast<int>(size.x * scale.x / k) : 0;
    int outlinePx = static_cast<int>(std::lround(txt.outline * scale.y / k));
    pic = textTexture(txt, px, wrapPx, outlinePx);
    if (!pic) return;
    lw = pic->w * k / scale.x;
    lh = pic->h * k / scale.y;
    if (size.y <= 0 || lh <= size.y * 1.001f) break;
    exact *= std::max(0.5f, std::sqrt(size.y / lh) * 0.97f);
  }
  float fitK = 1;
  if (size.x > 0 && lw > size.x) fitK = std::min(fitK, size.x / lw);
  if (size.y > 0 && lh > size.y) fitK = std::min(fitK, size.y / lh);
  lw *= fitK;
  lh *= fitK;
  Vec2 mn = size * obj.pivot() * -1.f;
  float x0 = txt.align == TextAlign::Left ? mn.x : txt.align == TextAlign::Right ? mn.x + size.x - lw : mn.x + (size.x - lw) / 2;
  float y0 = mn.y + (size.y - lh) / 2;
  Vec2 s[4] = {toScreen(m.apply({x0, y0})), toScreen(m.apply({x0 + lw, y0})), toScreen(m.apply({x0 + lw, y0 + lh})),
               toScreen(m.apply({x0, y0 + lh}))};
  texturedQuad(r_, pic->tex, s, 0, 0, 1, 1, SDL_Color{255, 255, 255, toSdl(txt.color).a});
}

void Renderer::drawLine(SceneObject& obj) {
  LineDrawer& l = *obj.line;
  size_t n = l.points.size();
  if (n == 0 || l.color.a <= 0) return;
  SDL_Color col = toSdl(l.color);
  float hw = l.width / 2;
  Geometry g;
  auto disc = [&](Vec2 c) {
    int base = static_cast<int>(g.v.size());
    g.vertex(c, col);
    for (int i = 0; i <= 16; ++i) {
      float a = static_cast<float>(i) / 16.f * 6.2831853f;
      g.vertex({c.x + std::cos(a) * hw, c.y + std::sin(a) * hw}, col);
      if (i > 0) g.tri(base, base + i, base + i + 1);
    }
  };
  // A point with z below 0 lies behind the screen, as the games hide a line
  // by moving its points to (0, 0, -10): neither it nor its segments show.
  auto shown = [&](size_t i) { return l.points[i].z >= 0; };
  size_t segs = l.loop ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    if (!shown(i) || !shown((i + 1) % n)) continue;
    Vec2 a = toScreen(l.points[i].xy()), b = toScreen(l.points[(i + 1) % n].xy());
    Vec2 d = b - a;
    float len = d.length();
    if (len < 0.01f) continue;
    Vec2 nrm{-d.y / len * hw, d.x / len * hw};
    int base = static_cast<int>(g.v.size());
    g.vertex(a + nrm, col);
    g.vertex(b + nrm, col);
    g.vertex(b - nrm, col);
    g.vertex(a - nrm, col);
    g.tri(base, base + 1, base + 2);
    g.tri(base, base + 2, base + 3);
  }
  for (size_t i = 0; i < n; ++i)
    if (shown(i)) disc(toScreen(l.points[i].xy()));
  g.draw(r_, nullptr);
}

void Renderer::drawParticles(SceneObject& obj) {
  ParticleOverlay& po = *obj.particles;
  if (po.particles().empty()) return;
  Affine m = obj.worldMatrix();
  Vec2 scale = m.scale();
  Geometry strips;
  for (const Particle& p : po.particles()) {
    float fade = 1.f - std::max(0.f, (p.age / p.life - 0.75f) / 0.25f);
    Color c = p.color;
    c.a *= fade;
    Vec2 h = p.picture < 0 ? Vec2{p.size / 2, p.size / 4} : Vec2{p.size / 2, p.size / 2};
    float cs = std::cos(p.rot * kDegToRad), sn = std::sin(p.rot * kDegToRad);
    Vec2 corners[4];
    Vec2 local[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    for (int i = 0; i < 4; ++i) {
      Vec2 q{local[i].x * cs - local[i].y * sn, local[i].x * sn + local[i].y * cs};
      corners[i] = toScreen(m.apply(p.pos + q));
    }
    if (p.picture < 0) {
      int base = static_cast<int>(strips.v.size());
      for (auto& cr : corners) strips.vertex(cr, toSdl(c));
      strips.tri(base, base + 1, base + 2);
      strips.tri(base, base + 2, base + 3);
    } else {
      int px = static_cast<int>(p.size * scale.x);
      SDL_Texture* t = picture(po.pictures[static_cast<size_t>(p.picture)], px, px);
      Color white{1, 1, 1, c.a};
      if (t) texturedQuad(r_, t, corners, 0, 0, 1, 1, toSdl(white));
    }
  }
  strips.draw(r_, nullptr);
}

void Renderer::present() {
  if (r_ && !surface_) SDL_RenderPresent(r_);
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

}  // namespace pw
