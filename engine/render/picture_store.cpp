#include "engine/render/picture_store.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/render/internal.h"
#include "pollywick/log.h"
#include "pollywick/paths.h"

namespace pw::render {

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
bool claimedSize(const std::string& file, long long& w, long long& h, long long& perByte, bool& png) {
  std::ifstream in(file, std::ios::binary);
  unsigned char b[24] = {};
  if (!in.read(reinterpret_cast<char*>(b), 24)) return false;
  if (std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) {
    w = std::memcmp(b + 12, "IHDR", 4) == 0 ? be(b + 16, 4) : 0;
    h = std::memcmp(b + 12, "IHDR", 4) == 0 ? be(b + 20, 4) : 0;
    perByte = 8 * 1032;
    png = true;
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

std::string pngDamage(const std::string& png) {
  static const std::array<uint32_t, 256> crcTable = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  const auto* b = reinterpret_cast<const unsigned char*>(png.data());
  const size_t n = png.size();
  for (size_t at = 8;;) {
    if (n < at + 12 || be(b + at, 4) > n - at - 12) return "damaged: the file ends early";
    const size_t len = be(b + at, 4);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = at + 4; i < at + 8 + len; ++i) crc = crcTable[(crc ^ b[i]) & 0xFF] ^ (crc >> 8);
    if ((crc ^ 0xFFFFFFFFu) != be(b + at + 8 + len, 4)) return "damaged: a part of it fails its checksum";
    if (std::memcmp(b + at + 4, "IEND", 4) == 0) return "";
    at += 12 + len;
  }
}

SDL_Surface* loadPicture(const std::string& file, std::string& why) {
  long long w = 0, h = 0, perByte = 0;
  bool png = false;
  if (claimedSize(file, w, h, perByte, png)) {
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
    if (png) {
      std::ifstream in(file, std::ios::binary);
      const std::string data{std::istreambuf_iterator<char>(in), {}};
      if (why = pngDamage(data); !why.empty()) return nullptr;
      SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), 1);
      if (!s) why = IMG_GetError();
      return s;
    }
  }
  SDL_Surface* s = IMG_Load(file.c_str());
  if (!s) why = IMG_GetError();
  return s;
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

namespace {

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
SDL_Surface* rasteriseInBands(Workers& workers, const std::string& file, int w, int h, int bands) {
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
  workers.run(bands, band);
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

const PictureFile& PictureStore::info(const std::string& name) {
  auto it = infos_.find(name);
  if (it != infos_.end()) return it->second;
  PictureFile pi;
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
    SDL_Surface* s = loadPicture(pi.file, why);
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

bool PictureStore::raster(const std::string& name, int w, int h, Raster& out) {
  const PictureFile& pi = info(name);
  if (pi.file.empty()) return false;
  int bw = pi.svg ? bucket(static_cast<float>(w)) : pi.w;
  int bh = pi.svg ? bucket(static_cast<float>(h)) : pi.h;
  out.w = std::clamp(bw, 1, 4096);
  out.h = std::clamp(bh, 1, 4096);
  out.key = name + "@" + std::to_string(out.w) + "x" + std::to_string(out.h);
  out.file = pi.file;
  out.svg = pi.svg;
  return true;
}

// Works on files and surfaces only, so several can run at once.
void PictureStore::rasterise(Raster& p) const {
  const int cores = static_cast<int>(workers_.helpers()) + 1;
  if (p.svg && cores > 1 && p.w * p.h >= 1024 * 512) {
    p.surface = rasteriseInBands(workers_, p.file, p.w, p.h, std::min(cores, 8));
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
    p.surface = loadPicture(p.file, p.error);
  }
  if (!p.surface && p.error.empty()) p.error = IMG_GetError();
}

void PictureStore::rasteriseAll(const std::vector<Raster*>& todo) {
  workers_.run(static_cast<int>(todo.size()), [&](int i) { rasterise(*todo[static_cast<size_t>(i)]); });
}

void PictureStore::beginFrame(long gameFrame) {
  // Sizes from the frame just before only: a picture is growing or shrinking
  // now, not since a frame drawn long ago.
  if (keysFrame_ == gameFrame - 1)
    lastKeys_ = std::move(keys_);
  else
    lastKeys_.clear();
  keys_.clear();
  keysFrame_ = gameFrame;
  standIns_.clear();
}

void PictureStore::want(Raster r, uint64_t objectId, const std::function<bool(const std::string&)>& kept) {
  background_.wait();  // its queue is about to grow
  // What the object drew last frame, at another size: it is growing or
  // shrinking, and that texture stands in for the one frame its own size
  // takes to rasterise.
  std::string was;
  if (objectId) {
    auto prev = lastKeys_.find(objectId);
    const std::string prefix = r.key.substr(0, r.key.rfind('@') + 1);
    if (prev != lastKeys_.end() && prev->second != r.key && prev->second.compare(0, prefix.size(), prefix) == 0 &&
        kept(prev->second))
      was = prev->second;
    keys_[objectId] = r.key;
  }
  if (kept(r.key)) return;
  auto same = [&](const Raster& q) { return q.key == r.key; };
  if (std::any_of(queue_.begin(), queue_.end(), same) || std::any_of(later_.begin(), later_.end(), same)) return;
  if (!was.empty()) {
    standIns_[r.key] = was;
    later_.push_back(std::move(r));
  } else {
    queue_.push_back(std::move(r));
  }
}

void PictureStore::rasteriseQueued() {
  std::vector<Raster*> todo;
  for (Raster& r : queue_)
    if (!r.surface && r.error.empty()) todo.push_back(&r);
  rasteriseAll(todo);
}

std::vector<Raster> PictureStore::take() {
  background_.wait();
  ahead_ = false;
  rasteriseQueued();
  std::vector<Raster> done = std::move(queue_);
  queue_.clear();
  return done;
}

// Started once the frame's own pictures are in, joined by the next frame's
// take whatever the clock says: each frame draws the same with or without a
// spare core, so headless runs repeat.
bool PictureStore::startBackground(bool all) {
  if (all) {
    for (Raster& r : later_) queue_.push_back(std::move(r));
    later_.clear();
    standIns_.clear();
  } else {
    if (later_.empty()) return true;
    background_.wait();
    queue_ = std::move(later_);
    later_.clear();
  }
  background_.start([this] { rasteriseQueued(); });
  ahead_ = background_.onThread();
  if (!ahead_) standIns_.clear();
  return ahead_;
}

std::string PictureStore::standIn(const std::string& key) const {
  if (!ahead_) return {};
  auto s = standIns_.find(key);
  return s == standIns_.end() ? std::string() : s->second;
}

void PictureStore::clear() {
  background_.wait();
  ahead_ = false;
  for (Raster& r : queue_)
    if (r.surface) SDL_FreeSurface(r.surface);
  queue_.clear();
  later_.clear();
  standIns_.clear();
  keys_.clear();
  lastKeys_.clear();
}

}  // namespace pw::render
