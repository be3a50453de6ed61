// The picture cache: finding a picture, its shape from an SVG's header,
// rasterising at the drawn size (a large SVG in bands on every core, a frame's
// new pictures side by side), and evicting textures no frame has used lately.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/render/internal.h"
#include "engine/render/render.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/paths.h"
#include "pollywick/port.h"

namespace pw {

namespace render {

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

namespace {

// The most pixels a picture file may claim: 8192 x 8192, 256 MiB decoded.
constexpr long long kMaxPicturePixels = 8192LL * 8192;

unsigned be(const unsigned char* p, int n) {
  unsigned v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// The size a PNG or JPEG claims, and how many pixels a byte of it can carry at
// most (deflate packs at most 1032 bytes into one, of 1-bit pixels; JPEG
// needs at least a bit for each 8 x 8 block). False for other formats.
bool claimedSize(const std::string& file, long long& w, long long& h, long long& perByte) {
  std::ifstream in(file, std::ios::binary);
  unsigned char b[24] = {};
  if (!in.read(reinterpret_cast<char*>(b), 24)) return false;
  if (std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) {
    w = std::memcmp(b + 12, "IHDR", 4) == 0 ? be(b + 16, 4) : 0;
    h = std::memcmp(b + 12, "IHDR", 4) == 0 ? be(b + 20, 4) : 0;
    perByte = 8 * 1032;
    return true;
  }
  if (b[0] != 0xFF || b[1] != 0xD8) return false;
  w = h = 0;
  perByte = 8 * 64;
  // Segment by segment to the frame header (any SOF but DHT, JPG and DAC).
  for (std::streamoff at = 2;;) {
    unsigned char m[9];
    in.clear();
    in.seekg(at);
    if (!in.read(reinterpret_cast<char*>(m), 4) || m[0] != 0xFF) return true;
    const unsigned marker = m[1];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (in.read(reinterpret_cast<char*>(m + 4), 5)) {
        h = be(m + 5, 2);
        w = be(m + 7, 2);
      }
      return true;
    }
    at += 2 + be(m + 2, 2);
  }
}

}  // namespace

SDL_Surface* loadPicture(const std::string& file, std::string& why) {
  long long w = 0, h = 0, perByte = 0;
  if (claimedSize(file, w, h, perByte)) {
    std::error_code ec;
    const auto bytes = static_cast<long long>(std::filesystem::file_size(file, ec));
    const std::string size = std::to_string(w) + " x " + std::to_string(h);
    if (w <= 0 || h <= 0)
      why = "no picture size in its header";
    else if (w > kMaxPicturePixels / h)
      why = "its header claims " + size + " pixels, more than a picture may have";
    else if (!ec && w * h > bytes * perByte)
      why =
          "damaged: its header claims " + size + " pixels, more than its " + std::to_string(bytes) + " bytes can hold";
    if (!why.empty()) return nullptr;
  }
  SDL_Surface* s = IMG_Load(file.c_str());
  if (!s) why = IMG_GetError();
  return s;
}

}  // namespace render

namespace {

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

// Nothing visible at all: what an SVG cut short rasterises to.
bool isBlank(SDL_Surface* s) {
  if (!s->format->Amask || s->format->BytesPerPixel != 4) return false;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  bool blank = true;
  for (int y = 0; y < s->h && blank; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if (row[x] & s->format->Amask) {
        blank = false;
        break;
      }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  return blank;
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
  std::vector<std::thread> threads(static_cast<size_t>(bands));
  for (int k = 1; k < bands; ++k)
    if (!port::startThread(threads[static_cast<size_t>(k)], [&band, k] { band(k); }))
      band(k);  // no thread to be had: this band here, then
  band(0);
  for (auto& t : threads)
    if (t.joinable()) t.join();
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
    std::string why;
    SDL_Surface* s = render::loadPicture(pi.file, why);
    if (!s) {
      log().warn("cannot read picture " + pi.file + ": " + why);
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

bool Renderer::pictureKey(const std::string& name, int w, int h, Pending& out) {
  const PicInfo& pi = info(name);
  if (pi.file.empty()) return false;
  int bw = pi.svg ? render::bucket(static_cast<float>(w)) : pi.w;
  int bh = pi.svg ? render::bucket(static_cast<float>(h)) : pi.h;
  out.w = std::clamp(bw, 1, 4096);
  out.h = std::clamp(bh, 1, 4096);
  out.key = name + "@" + std::to_string(out.w) + "x" + std::to_string(out.h);
  out.file = pi.file;
  out.svg = pi.svg;
  return true;
}

SDL_Texture* Renderer::picture(const std::string& name, int w, int h, float* aspect) {
  if (aspect) *aspect = info(name).aspect;
  return pictureOf(name, w, h).tex;
}

Renderer::Pic Renderer::pictureOf(const std::string& name, int w, int h) {
  Pending p;
  if (!r_ || !pictureKey(name, w, h, p)) return {};
  if (render::CacheId id = cache_.find(p.key)) return {cache_.texture(id), id};
  if (Pic s = standIn(p.key)) {
    standIn_ = true;
    return s;
  }
  rasterise(p);
  return store(p);
}

void Renderer::want(const std::string& name, int w, int h, const SceneObject* obj) {
  Pending p;
  if (!pictureKey(name, w, h, p)) return;
  // What the object drew last frame, at another size: it is growing or
  // shrinking, and that texture stands in for the one frame its own size
  // takes to rasterise.
  std::string was;
  if (obj) {
    auto prev = lastKeys_.find(obj->id());
    std::string prefix = name + "@";
    if (prev != lastKeys_.end() && prev->second != p.key && prev->second.compare(0, prefix.size(), prefix) == 0 &&
        cache_.has(prev->second))
      was = prev->second;
    keys_[obj->id()] = p.key;
  }
  if (cache_.find(p.key)) return;
  auto same = [&](const Pending& q) { return q.key == p.key; };
  if (std::any_of(pending_.begin(), pending_.end(), same) || std::any_of(later_.begin(), later_.end(), same)) return;
  if (!was.empty()) {
    aheadKeys_[p.key] = was;
    later_.push_back(std::move(p));
  } else {
    pending_.push_back(std::move(p));
  }
}

Renderer::Pic Renderer::standIn(const std::string& key) {
  if (!ahead_.joinable()) return {};
  auto s = aheadKeys_.find(key);
  if (s == aheadKeys_.end()) return {};
  render::CacheId id = cache_.find(s->second);
  return {cache_.texture(id), id};
}

// Started once the frame's own pictures are in, joined by the next frame's
// prefetch whatever the clock says: each frame draws the same with or
// without a spare core, so headless runs repeat.
void Renderer::rasteriseLater() {
  if (later_.empty()) return;
  joinAhead();
  pending_ = std::move(later_);
  later_.clear();
  if (!port::startThread(ahead_, [this] { rasteriseSurfaces(); })) {
    aheadKeys_.clear();
    rasterisePending();
  }
}

// A scene's first frame meets all its pictures at once; rasterised one by
// one they would take most of the start-up.
void Renderer::rasterisePending() {
  joinAhead();
  if (pending_.empty()) return;
  rasteriseSurfaces();
  for (Pending& p : pending_) store(p);
  pending_.clear();
}

void Renderer::rasteriseSurfaces() {
  std::vector<Pending*> todo;
  for (Pending& p : pending_)
    if (!p.surface && p.error.empty()) todo.push_back(&p);
  rasteriseAll(todo);
}

void Renderer::rasteriseAll(const std::vector<Pending*>& todo) {
  if (todo.empty()) return;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < todo.size();) rasterise(*todo[i]);
  };
  // Fewer helpers than asked for, or none: this thread takes what is left.
  std::vector<std::thread> threads(port::spareThreads(todo.size()));
  for (std::thread& t : threads)
    if (!port::startThread(t, work)) break;
  work();
  for (auto& t : threads)
    if (t.joinable()) t.join();
}

void Renderer::prefetchAhead(const SceneObject& root) {
  joinAhead();
  gatherPictures(root);
  // A scene's first frame shows each picture at its own size.
  for (Pending& p : later_) pending_.push_back(std::move(p));
  later_.clear();
  aheadKeys_.clear();
  // No thread to spare: the first frame rasterises them itself.
  port::startThread(ahead_, [this] { rasteriseSurfaces(); });
}

void Renderer::joinAhead() {
  if (ahead_.joinable()) ahead_.join();
}

// Works on files and surfaces only, so several can run at once.
void Renderer::rasterise(Pending& p) {
  int cores = static_cast<int>(port::spareThreads(8)) + 1;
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
    p.surface = render::loadPicture(p.file, p.error);
  }
  if (!p.surface && p.error.empty()) p.error = IMG_GetError();
}

Renderer::Pic Renderer::store(Pending& p) {
  SDL_Surface* s = p.surface;
  p.surface = nullptr;
  if (!s) {
    log().warnOnce("pic:" + p.file, "cannot rasterise picture " + p.file + ": " + p.error);
    return {};
  }
  // A damaged picture that still parses draws nothing: say so, as for any other.
  if (p.svg && isBlank(s))
    log().warnOnce("pic:" + p.file, "picture " + p.file + " draws nothing (no shapes: damaged or cut short?)");
  // Opaque pictures (full-screen backgrounds) skip blending: on a software
  // GL that halves what a large quad costs.
  const size_t bytes = static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4;
  SDL_Texture* t = upload(s, isOpaque(s));
  if (!t) return {};
  cache_.room(bytes);
  return {t, cache_.add(p.key, t, bytes)};
}

// Stored as the output is, a texture is copied as it stands each frame
// instead of converted pixel by pixel (the software renderer blits without
// conversion only between matching formats). Opaque ones skip blending.
SDL_Texture* Renderer::upload(SDL_Surface* s, bool opaque) {
  Uint32 want = opaque ? opaqueFormat_ : alphaFormat_;
  if (want && s->format->format != want) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, want, 0);
    if (c) {
      SDL_FreeSurface(s);
      s = c;
    }
  }
  SDL_Texture* t = nullptr;
  if (!accelerated_) {
    // Streaming, so that a turned draw can read its pixels back.
    t = SDL_CreateTexture(r_, s->format->format, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
    if (t && SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch) != 0) {
      SDL_DestroyTexture(t);
      t = nullptr;
    }
  }
  if (!t) t = SDL_CreateTextureFromSurface(r_, s);
  SDL_FreeSurface(s);
  if (t) SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return t;
}

// What no frame used for a while goes, and the oldest past the budget.
void Renderer::evict() {
  // The scratch texture grows to the largest picture drawn from it; unused
  // for a while, it goes.
  if (scratch_ && frame_ - scratchUsed_ > render::TextureCache::kUnusedFrames) {
    SDL_DestroyTexture(scratch_);
    scratch_ = nullptr;
    scratchW_ = scratchH_ = 0;
    counted("scratch", scratch_);
  }
  cache_.trim();
}

}  // namespace pw
