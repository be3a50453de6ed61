/*
 * Records finger strokes on a page as points, folds the older ones into a base picture, and draws,
 * exports, saves and reloads the result. Touches append records to a Painting; once enough have
 * piled up, settle() flattens all but the last kUndoSteps, and undo() works on what remains. The
 * epoch and flattened counts tell the renderer whether to draw its page afresh or only to shift
 * its bookkeeping. Drafts are JSON naming a base PNG beside it, written and read under a folder
 * lock, and PictureSave and DraftKeeper run the slow encoding and writing as tasks.
 */
#include "pollywick/paint_canvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <utility>

#include "engine/platform/files.h"
#include "engine/render/internal.h"
#include "pollywick/object.h"
#include "pollywick/paths.h"
#include "pollywick/port.h"

namespace fs = std::filesystem;

namespace pw {

namespace {
std::vector<uint64_t> gCanvases;  // in the order they were built
// Handed to writeTemporary() by writePictureUnique(); it stays set until injectPictureWriteFault()
// changes it again.
std::atomic<int> gWriteFault{0};
}  // namespace

// The newest canvas still in the scene; ids of those gone are dropped.
SceneObject* PaintCanvas::current() {
  SceneObject* found = nullptr;
  std::vector<uint64_t> alive;
  for (uint64_t id : gCanvases)
    if (SceneObject* o = resolveObject(id)) {
      alive.push_back(id);
      // Later ids overwrite earlier finds, so the newest active canvas wins. An inactive one keeps
      // its id and can be found again later.
      if (o->paint && o->activeInHierarchy()) found = o;
    }
  gCanvases = std::move(alive);
  return found;
}
void PaintCanvas::setCurrent(const SceneObject* o) { gCanvases.push_back(objectId(o)); }

// Projects the point onto the two page edges that leave corner 0, so a turned page works as well.
// Page y runs against v, hence 1 - v: on a 400 by 300 page, u = 0.25 and v = 0.75 give (100, 75).
// A point outside returns false but still fills page, which touchMove() relies on.
bool PaintCanvas::toPage(const SceneObject& o, Vec2 world, Vec2& page) const {
  Vec2 c[4];
  o.worldCorners(c);
  Vec2 ex = c[1] - c[0], ey = c[3] - c[0];
  float lx = ex.x * ex.x + ex.y * ex.y, ly = ey.x * ey.x + ey.y * ey.y;
  // An edge of no length gives no direction to project on and would divide by zero; page is left
  // as it was.
  if (lx < 1e-6f || ly < 1e-6f) return false;
  Vec2 d = world - c[0];
  float u = (d.x * ex.x + d.y * ex.y) / lx, v = (d.x * ey.x + d.y * ey.y) / ly;
  page = {u * static_cast<float>(painting.width), (1 - v) * static_cast<float>(painting.height)};
  return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

bool PaintCanvas::touchBegin(const SceneObject& o, int finger, Vec2 world) {
  Vec2 p;
  if (!toPage(o, world, p)) return false;
  // There is one active stroke for each finger, so an old one is closed first. That may flatten
  // records, which is why it comes before the new stroke's index is taken.
  touchEnd(finger);
  if (!stampPicture.empty()) {
    // A stamp is complete at once: it has one point and no entry in active_, so later moves of the
    // finger find nothing to extend.
    Stroke s;
    s.stamp = stampPicture;
    s.width = stampSize;
    s.points.push_back(p);
    painting.strokes.push_back(std::move(s));
    ++points_;
    ++changes_;
    settle();
    return true;
  }
  Stroke s;
  s.color = brushColor;
  s.width = brushWidth;
  s.points.push_back(p);
  painting.strokes.push_back(std::move(s));
  // The stroke is known by its index, as a pointer would not survive the vector growing. undo()
  // lowers the index when an earlier record goes.
  active_[finger] = {painting.strokes.size() - 1, p};
  // changes_ waits for touchEnd(), so a brush stroke counts as one change however many points it
  // gathers.
  ++points_;
  return true;
}

void PaintCanvas::touchMove(const SceneObject& o, int finger, Vec2 world) {
  auto it = active_.find(finger);
  if (it == active_.end() || it->second.record >= painting.strokes.size()) return;
  Vec2 p;
  toPage(o, world, p);  // a finger that slides off the page still paints up to the edge
  p.x = std::clamp(p.x, -200.f, painting.width + 200.f);
  p.y = std::clamp(p.y, -200.f, painting.height + 200.f);
  Finger& f = it->second;
  if ((p - f.last).length() < minStep) return;
  // The finger's last place is the control point and the midpoint to the new one is the end, so
  // successive curves meet in the same direction. From (0, 0) through (10, 0) to (10, 10), the
  // first curve ends at (5, 0) and the second bends by (10, 0) to (10, 5).
  curveTo(painting.strokes[f.record], f.last, (f.last + p) * 0.5f);
  f.last = p;
}

// Adds a quadratic curve as straight pieces, about one for each 6 pixels of length and 64 at most:
// a length of 30 gives 5 points, at t = 0.2 to 1. It starts from the stroke's last point, so the
// stroke must not be empty, and that point is not added twice.
void PaintCanvas::curveTo(Stroke& s, Vec2 control, Vec2 end) {
  Vec2 start = s.points.back();
  float len = (control - start).length() + (end - control).length();
  int n = std::clamp(static_cast<int>(len / 6.f), 1, 64);
  for (int i = 1; i <= n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
    s.points.push_back(start * (u * u) + control * (2 * u * t) + end * (t * t));
  }
  points_ += static_cast<uint64_t>(n);
}

void PaintCanvas::touchEnd(int finger) {
  auto it = active_.find(finger);
  if (it == active_.end()) return;
  // The stroke ends where the finger last was, not at the last midpoint.
  if (it->second.record < painting.strokes.size()) {
    Stroke& s = painting.strokes[it->second.record];
    // After a plain tap the last place is the stroke's only point, so nothing is added and the
    // stroke shows as a single disc.
    if ((s.points.back() - it->second.last).length() >= 0.5f) {
      s.points.push_back(it->second.last);
      ++points_;
    }
  }
  // The entry must go before settle(), which does nothing while a finger is active.
  active_.erase(it);
  ++changes_;
  settle();
}

// Removes the newest record that no finger is painting. Records flattened into the base are out of
// reach, so false means there is nothing left to undo, not that the page is blank.
bool PaintCanvas::undo() {
  // A finger still painting keeps its stroke, and goes on painting it.
  for (size_t i = painting.strokes.size(); i-- > 0;) {
    if (std::any_of(active_.begin(), active_.end(), [i](auto& f) { return f.second.record == i; })) continue;
    painting.strokes.erase(painting.strokes.begin() + static_cast<std::ptrdiff_t>(i));
    // Indexes above the gap slide down: with records 0 to 3 and a finger on 3, record 2 is removed
    // and the finger's index becomes 2.
    for (auto& [finger, f] : active_)
      if (f.record > i) --f.record;
    // The page texture still shows the removed record, and a new epoch makes the renderer draw it
    // afresh.
    ++epoch_;
    ++changes_;
    return true;
  }
  return false;
}

void PaintCanvas::clear() {
  // Fingers are let go first, so their further moves do not add to strokes beneath the clear.
  active_.clear();
  if (blank()) return;
  // A clear is a record like the others, so undo() can take it back and the strokes before it show
  // again.
  Stroke s;
  s.clear = true;
  painting.strokes.push_back(std::move(s));
  ++epoch_;
  ++changes_;
  settle();
}

void PaintCanvas::replace(Painting p) {
  // The active indexes belong to the old strokes and would point at unrelated ones in the new
  // painting.
  active_.clear();
  painting = std::move(p);
  ++epoch_;
  ++changes_;
  settle();
}

// The last record decides: a stroke after a clear makes the page not blank, and with no records at
// all a base does.
bool PaintCanvas::blank() const { return painting.strokes.empty() ? !painting.base : painting.strokes.back().clear; }

// Flattening shifts the indexes, so it waits until no finger is down. It also waits for a whole
// batch: if kUndoSteps were 20 and kFlattenBatch 10, the 30th record would fold the oldest 10 and
// leave 20 to undo, so the base is not rendered again for each stroke.
void PaintCanvas::settle() {
  size_t n = painting.strokes.size();
  if (!active_.empty() || n < kUndoSteps + kFlattenBatch) return;
  flattenRecords(painting, n - kUndoSteps);
  // This count grows instead of the epoch because the page looks the same: the renderer drops as
  // many entries from its own list and keeps its texture.
  flattened_ += n - kUndoSteps;
}

// ---- Pixels of a page -----------------------------------------------------------

namespace {
// Flattened and loaded bases share this counter, so a serial stands for one set of pixels within a
// run. It is raised before use, which leaves 0 free for the renderer's mark that nothing is
// uploaded.
std::atomic<uint64_t> gPixelSerial{0};

// A software renderer drawing straight into the pixels.
struct PixelTarget {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* r = nullptr;
  // The surface borrows rgba without copying it, so the buffer must outlive this object and not be
  // resized meanwhile. r stays null when either step fails, so test it before drawing.
  PixelTarget(uint8_t* rgba, int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormatFrom(rgba, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface) r = SDL_CreateSoftwareRenderer(surface);
  }
  // The renderer draws into the surface and therefore goes first.
  ~PixelTarget() {
    if (r) SDL_DestroyRenderer(r);
    if (surface) SDL_FreeSurface(surface);
  }
  PixelTarget(const PixelTarget&) = delete;
  PixelTarget& operator=(const PixelTarget&) = delete;
};

// The page as the base leaves it: its pixels, or paper.
std::vector<uint8_t> pageUnder(const Painting& p, bool paperOnly) {
  const size_t n = static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4;
  // A base whose byte count does not fit the page gives way to paper, so the result has width *
  // height * 4 bytes either way.
  if (!paperOnly && p.base && p.base->rgba.size() == n) return p.base->rgba;
  SDL_Color c = render::toSdl(p.paper);
  std::vector<uint8_t> px(n);
  for (size_t i = 0; i < n; i += 4) {
    px[i] = c.r;
    px[i + 1] = c.g;
    px[i + 2] = c.b;
    px[i + 3] = 255;
  }
  return px;
}
}  // namespace

// Folds the first count records into the base and erases them. Records up to the last clear among
// them are not drawn: with a clear at index 4 and a count of 10, records 5 to 9 go onto fresh
// paper. When the clear is the last of them, no base is made and the page starts from paper.
void flattenRecords(Painting& p, size_t count) {
  count = std::min(count, p.strokes.size());
  if (count == 0) return;
  size_t from = 0;
  for (size_t i = count; i-- > 0;)
    if (p.strokes[i].clear) {
      from = i + 1;
      break;
    }
  if (from > 0) p.base.reset();  // cleared: what came before is gone
  if (from < count) {
    // Copies of the painting share the old base, so a new one is built rather than the old one
    // changed. Its new serial makes the renderer upload it.
    auto px = std::make_shared<PagePixels>();
    px->width = p.width;
    px->height = p.height;
    px->rgba = pageUnder(p, false);
    px->serial = ++gPixelSerial;
    PixelTarget t(px->rgba.data(), p.width, p.height);
    if (t.r) {
      render::drawPainting(t.r, p, from, count, 1.f);
      SDL_RenderFlush(t.r);
    }
    p.base = std::move(px);
  }
  p.strokes.erase(p.strokes.begin(), p.strokes.begin() + static_cast<std::ptrdiff_t>(count));
}

// ---- Drawing the records ----------------------------------------------------

void render::strokeGeometry(const Stroke& s, size_t from, float scale, Geometry& g) {
  SDL_Color col = toSdl(s.color);
  // Thin strokes at a small scale still come out one pixel wide.
  float hw = std::max(0.5f, s.width * scale / 2);
  size_t n = s.points.size();
  // Round joints: a disc at every point, sides enough to look round at its size.
  int sides = std::clamp(static_cast<int>(hw * 0.8f), 8, 40);
  // The first segment reaches back to the point before from, joining the new part to what was
  // drawn earlier: with 5 points drawn and 8 now, it adds 4-5, 5-6 and 6-7. At from = 0 there is
  // no earlier point, hence the 1.
  for (size_t k = std::max<size_t>(from, 1); k < n; ++k)
    g.segment(s.points[k - 1] * scale, s.points[k] * scale, hw, col);
  for (size_t k = from; k < n; ++k) g.disc(s.points[k] * scale, hw, sides, col);
}

// Fits the picture into a square of the stroke's width, centred on its first point. A width of 100
// gives 100 by 50 at an aspect of 2 and 50 by 100 at 0.5; an aspect of 0 or less keeps the square.
SDL_FRect render::stampRect(const Stroke& s, float aspect, float scale) {
  float size = s.width * scale, w = size, h = size;
  if (aspect > 1)
    h = size / aspect;
  else if (aspect > 0)
    w = size * aspect;
  Vec2 c = s.points.empty() ? Vec2{} : s.points[0] * scale;
  return {c.x - w / 2, c.y - h / 2, w, h};
}

namespace {
// The stamp's picture rasterised on the calling thread, whichever it is: the
// picture cache belongs to the main thread's renderer.
SDL_Surface* rasteriseStamp(const std::string& name, int w, int h) {
  std::string file = findResource("images/" + name, {".svg", ".png"});
  if (file.empty()) return nullptr;
  if (file.size() > 4 && file.compare(file.size() - 4, 4, ".svg") == 0) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) return nullptr;
    // The loader leaves rw open, so it is closed here whether or not the picture loaded.
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
  }
  std::string why;
  return render::loadPicture(file, why);
}
}  // namespace

// Gives the index just past the last clear, where drawing can start: stroke, clear, stroke gives
// 2. With 0 there is no clear, and the base still shows.
size_t render::lastClear(const Painting& p) {
  for (size_t i = p.strokes.size(); i-- > 0;)
    if (p.strokes[i].clear) return i + 1;
  return 0;
}

// Draws the records from from up to but not including to over what the target already holds; the
// caller has put the base or paper there. A clear has no points and draws nothing here, so callers
// start after the last one.
void render::drawPainting(SDL_Renderer* r, const Painting& p, size_t from, size_t to, float scale) {
  Geometry g;
  std::map<std::string, SDL_Texture*> stamps;  // by picture and size
  for (size_t i = from; i < std::min(to, p.strokes.size()); ++i) {
    const Stroke& s = p.strokes[i];
    if (s.stamp.empty()) {
      strokeGeometry(s, 0, scale, g);
      if (g.v.size() > 60000) g.draw(r, nullptr);
      continue;
    }
    g.draw(r, nullptr);  // what lies under the stamp first
    int size = std::max(1, static_cast<int>(std::lround(s.width * scale)));
    // A picture that fails leaves null in the map, so later records with the same stamp and size
    // skip it without trying again.
    auto [it, made] = stamps.try_emplace(s.stamp + "@" + std::to_string(size), nullptr);
    if (made)
      if (SDL_Surface* pic = rasteriseStamp(s.stamp, size, size)) {
        it->second = SDL_CreateTextureFromSurface(r, pic);
        if (it->second) SDL_SetTextureBlendMode(it->second, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(pic);
      }
    int tw = 0, th = 0;
    if (!it->second || SDL_QueryTexture(it->second, nullptr, nullptr, &tw, &th) != 0 || th <= 0) continue;
    SDL_FRect f = stampRect(s, static_cast<float>(tw) / static_cast<float>(th), scale);
    // At the size it was rasterised, so the copy does not resample it.
    SDL_Rect at{static_cast<int>(std::lround(f.x)), static_cast<int>(std::lround(f.y)), tw, th};
    SDL_RenderCopy(r, it->second, nullptr, &at);
  }
  g.draw(r, nullptr);
  for (auto& [key, t] : stamps)
    if (t) SDL_DestroyTexture(t);
}

namespace {

bool pagePng(const PagePixels& px, std::string& png, std::string& error) {
  // Only read: the PNG writer does not change the pixels it is given.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(px.rgba.data()), px.width, px.height, 32,
                                                      px.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  bool ok = render::encodePng(s, png, error);
  SDL_FreeSurface(s);
  return ok;
}
}  // namespace

bool encodePaintingPng(const Painting& p, std::string& png, std::string& error) {
  // The upper limit bounds the buffer: 8192 by 8192 pixels at 4 bytes is 256 MiB.
  if (p.width <= 0 || p.height <= 0 || p.width > 8192 || p.height > 8192) {
    error = "bad page size";
    return false;
  }
  // A clear hides all before it, the base included, so with one present only paper is laid under
  // the records that follow.
  const size_t from = render::lastClear(p);
  std::vector<uint8_t> rgba = pageUnder(p, from > 0);
  PixelTarget t(rgba.data(), p.width, p.height);
  if (!t.r) {
    error = SDL_GetError();
    return false;
  }
  render::drawPainting(t.r, p, from, p.strokes.size(), 1.f);
  // SDL may queue drawing, and the encoder reads the surface itself, so the queue has to be
  // emptied first.
  SDL_RenderFlush(t.r);
  return render::encodePng(t.surface, png, error);
}

void injectPictureWriteFault(int errnoValue) { gWriteFault = errnoValue; }

// The bytes go to a temporary first and then get their final name, so a picture never appears half
// written under it. The names tried are base.png, base-2.png and so on to base-999.png, after
// which the save fails with EEXIST. path is set on success alone.
bool writePictureUnique(const std::string& folder, const std::string& base, const std::string& bytes, std::string& path,
                        std::string& error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    error = "cannot make the folder " + folder + ": " + (ec ? ec.message() : "not a folder");
    return false;
  }
  std::string tmp;
  if (int e = writeTemporary(folder, base, bytes, tmp, gWriteFault.load())) {
    error = tmp.empty() ? "cannot write in " + folder + ": " + std::strerror(e)
                        : "cannot write " + tmp + ": " + std::strerror(e);
    return false;
  }
  // The error code comes as an argument because unlink() may overwrite errno before the message is
  // built.
  auto fail = [&](int e) {
    ::unlink(tmp.c_str());
    error = "cannot write " + tmp + ": " + std::strerror(e);
    return false;
  };
  // link() never replaces: a name taken by an earlier save moves on to -2, -3 ...
  for (int n = 1; n < 1000; ++n) {
    std::string target = folder + "/" + base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
    if (::link(tmp.c_str(), target.c_str()) == 0) {
      ::unlink(tmp.c_str());
      path = target;
      syncFolder(folder);
      return true;
    }
    if (errno == EEXIST) continue;
    // A file system without hard links: rename, having checked the name is free.
    if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV || errno == EMLINK || errno == ENOSYS) {
      struct stat st {};
      // lstat() also finds a symbolic link whose target is gone, so such a name counts as taken.
      if (::lstat(target.c_str(), &st) == 0) continue;
      if (::rename(tmp.c_str(), target.c_str()) == 0) {
        path = target;
        return true;
      }
    }
    return fail(errno);
  }
  return fail(EEXIST);
}

// ---- The save thread ----------------------------------------------------------

bool PictureSave::start(Painting p, std::string folder, std::string base) {
  // The task writes ok_, path_ and error_ without a lock, so a second save is refused while one
  // runs, and finished() reads them only once it has ended.
  if (task_.running()) return false;
  task_.wait();
  // The task owns its painting and names, so the canvas can change during the save. It uses this
  // object by pointer, which must live until the task ends.
  return task_.start([this, p = std::move(p), folder = std::move(folder), base = std::move(base)] {
    std::string png;
    error_.clear();
    path_.clear();
    ok_ = encodePaintingPng(p, png, error_) && writePictureUnique(folder, base, png, path_, error_);
  });
}

bool PictureSave::finished(bool& ok, std::string& path, std::string& error) {
  if (!task_.finished()) return false;
  ok = ok_;
  path = path_;
  error = error_;
  return true;
}

// ---- Drafts -------------------------------------------------------------------

std::string paintingToJson(const Painting& p, const std::string& baseFile) {
  nlohmann::json strokes = nlohmann::json::array();
  for (const Stroke& s : p.strokes) {
    if (s.clear) {
      strokes.push_back({{"clear", true}});
      continue;
    }
    if (!s.stamp.empty()) {
      Vec2 at = s.points.empty() ? Vec2{} : s.points[0];
      strokes.push_back(
          {{"stamp", s.stamp}, {"at", {std::round(at.x * 10) / 10, std::round(at.y * 10) / 10}}, {"size", s.width}});
      continue;
    }
    std::vector<float> xy;
    xy.reserve(s.points.size() * 2);
    for (Vec2 v : s.points) {
      // A draft keeps a tenth of a page pixel: 12.34 comes back as 12.3.
      xy.push_back(std::round(v.x * 10) / 10);
      xy.push_back(std::round(v.y * 10) / 10);
    }
    strokes.push_back({{"color", {s.color.r, s.color.g, s.color.b, s.color.a}}, {"width", s.width}, {"points", xy}});
  }
  // Version 1 had no base: a draft without one stays readable by it.
  nlohmann::json j = {{"painting", baseFile.empty() ? 1 : 2},
                      {"width", p.width},
                      {"height", p.height},
                      {"paper", {p.paper.r, p.paper.g, p.paper.b, p.paper.a}},
                      {"strokes", strokes}};
  if (!baseFile.empty()) j["base"] = baseFile;
  return j.dump();
}

namespace {
// A picture name as scenes write them: no way out of the images folder.
bool stampName(const std::string& n) {
  // shapes/star_2 passes, while star.svg does not: the test below allows no dot, and the extension
  // is added at lookup.
  if (n.empty() || n.size() > 200 || n[0] == '/' || n.find("..") != std::string::npos) return false;
  return std::all_of(n.begin(), n.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' ||
           ch == '/';
  });
}
}  // namespace

// The base's file, beside the draft: no way anywhere else.
bool baseName(const std::string& n) {
  // This decides which files saveDraft() deletes as well as which a draft may name, so it has to
  // accept the names made there: hex digits, a dash and a serial. A copy ending in .bad does not
  // pass.
  const std::string head = "painting-draft-base-", tail = ".png";
  if (n.size() <= head.size() + tail.size() || n.size() > 120 || n.rfind(head, 0) != 0 ||
      n.compare(n.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  return std::all_of(n.begin() + static_cast<std::ptrdiff_t>(head.size()),
                     n.end() - static_cast<std::ptrdiff_t>(tail.size()),
                     [](char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || ch == '-'; });
}

// Everything is checked into a local Painting and moved to out at the very end, so a refused draft
// leaves out unchanged. The base's pixels are not read here: the caller gets the file name and
// attaches them.
bool paintingFromJson(const std::string& text, Painting& out, std::string& error, std::string* baseFile) {
  // With exceptions turned off, broken text yields a discarded value instead of a throw.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  auto bad = [&](const std::string& why) {
    error = why;
    return false;
  };
  if (j.is_discarded() || !j.is_object()) return bad("not JSON");
  const int version = j.contains("painting") && j["painting"].is_number_integer() ? j["painting"].get<int>() : 0;
  if (version != 1 && version != 2) return bad("not a painting of a known version");
  std::string base;
  if (version == 2) {
    if (!j["base"].is_string() || !baseName(j["base"].get<std::string>())) return bad("bad base file name");
    base = j["base"].get<std::string>();
  }
  auto color = [](const nlohmann::json& c, Color& col) {
    if (!c.is_array() || c.size() != 4) return false;
    for (auto& x : c)
      if (!x.is_number() || !std::isfinite(x.get<float>())) return false;
    col = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()};
    return true;
  };
  Painting p;
  if (!j["width"].is_number_integer() || !j["height"].is_number_integer()) return bad("no page size");
  p.width = j["width"].get<int>();
  p.height = j["height"].get<int>();
  if (p.width < 16 || p.height < 16 || p.width > 8192 || p.height > 8192) return bad("page size out of range");
  if (!color(j["paper"], p.paper)) return bad("bad paper colour");
  const nlohmann::json& st = j["strokes"];
  if (!st.is_array()) return bad("no strokes");
  for (size_t i = 0; i < st.size(); ++i) {
    const nlohmann::json& s = st[i];
    std::string at = "stroke " + std::to_string(i) + ": ";
    if (!s.is_object()) return bad(at + "not an object");
    Stroke k;
    if (s.value("clear", false)) {
      k.clear = true;
      p.strokes.push_back(std::move(k));
      continue;
    }
    if (s.contains("stamp")) {
      if (!s["stamp"].is_string() || !stampName(s["stamp"].get<std::string>())) return bad(at + "bad stamp name");
      k.stamp = s["stamp"].get<std::string>();
      const nlohmann::json& c = s["at"];
      if (!c.is_array() || c.size() != 2 || !c[0].is_number() || !c[1].is_number()) return bad(at + "bad place");
      float x = c[0].get<float>(), y = c[1].get<float>();
      if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 20000 || std::fabs(y) > 20000)
        return bad(at + "place out of range");
      k.points.push_back({x, y});
      if (!s["size"].is_number() || !(s["size"].get<float>() >= 1 && s["size"].get<float>() <= 8192))
        return bad(at + "bad size");
      k.width = s["size"].get<float>();
      p.strokes.push_back(std::move(k));
      continue;
    }
    if (!color(s["color"], k.color)) return bad(at + "bad colour");
    if (!s["width"].is_number() || !(s["width"].get<float>() > 0 && s["width"].get<float>() < 1000))
      return bad(at + "bad width");
    k.width = s["width"].get<float>();
    const nlohmann::json& xy = s["points"];
    // The list is flat, x0, y0, x1, y1, so an odd count cannot be paired. An empty one is refused,
    // as a brush stroke has at least its first point.
    if (!xy.is_array() || xy.size() % 2 != 0 || xy.empty()) return bad(at + "bad points");
    for (size_t q = 0; q < xy.size(); q += 2) {
      if (!xy[q].is_number() || !xy[q + 1].is_number()) return bad(at + "bad points");
      float x = xy[q].get<float>(), y = xy[q + 1].get<float>();
      if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 20000 || std::fabs(y) > 20000)
        return bad(at + "point out of range");
      k.points.push_back({x, y});
    }
    p.strokes.push_back(std::move(k));
  }
  out = std::move(p);
  if (baseFile) *baseFile = base;
  return true;
}

namespace {
// Bases this process made are named by their serial after a token of the
// process, so a name never meets another run's picture.
const std::string& processToken() {
  // Serials start again in each run. Without the token, a new base could find its name already on
  // disk, and saveDraft() would keep the old picture instead of writing the new one.
  static const std::string token = [] {
    std::random_device rd;
    char buf[20];
    std::snprintf(buf, sizeof buf, "%08x%08x", rd(), rd());
    return std::string(buf);
  }();
  return token;
}
}  // namespace

// Writes the base, then the draft that names it, then removes the other bases. In that order, a
// stop between two steps leaves a draft whose base is still there.
bool saveDraft(const std::string& path, const Painting& p, std::string& error) {
  const fs::path dir = fs::path(path).parent_path();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  // Another instance may be writing the same draft: its base must not go
  // between our base and our draft, nor ours between its two.
  FolderLock lock(dir.string());
  std::string baseFile;
  if (p.base) {
    // A base loaded from a draft keeps its file name, and a new one is named by token and serial.
    // While the base stays the same, later saves find its file and write the JSON alone.
    baseFile = !p.base->file.empty()
                   ? p.base->file
                   : "painting-draft-base-" + processToken() + "-" + std::to_string(p.base->serial) + ".png";
    // A base is written once, whole, before any draft names it.
    if (!fs::exists(dir / baseFile, ec)) {
      std::string png;
      if (!pagePng(*p.base, png, error) || !writeFileAtomically((dir / baseFile).string(), png, error)) return false;
    }
  }
  if (!writeFileAtomically(path, paintingToJson(p, baseFile), error)) return false;
  // Bases of earlier drafts go only once the draft no longer names them;
  // copies kept with a draft set aside are not bases.
  for (auto& e : fs::directory_iterator(dir, ec)) {
    std::string n = e.path().filename().string();
    // Without a base baseFile is empty, and all files named like bases go.
    if (n != baseFile && baseName(n)) fs::remove(e.path(), ec);
  }
  return true;
}

namespace {
// With the folder's lock held.
std::string setAsideLocked(const std::string& path, bool keepOriginal) {
  const fs::path dir = fs::path(path).parent_path();
  const std::string aside = path + ".bad";
  std::error_code ec;
  // The draft set aside keeps the pages it may name beside it, as NAME.bad,
  // so both can be recovered; only the last one set aside is kept.
  std::vector<fs::path> bases, old;
  // Paths are gathered before anything is changed, so the copies made below do not turn up in the
  // walk.
  for (auto& e : fs::directory_iterator(dir, ec)) {
    std::string n = e.path().filename().string();
    if (baseName(n))
      bases.push_back(e.path());
    else if (n.size() > 4 && n.ends_with(".bad") && baseName(n.substr(0, n.size() - 4)))
      old.push_back(e.path());
  }
  for (auto& f : old) fs::remove(f, ec);
  for (auto& f : bases) fs::copy_file(f, f.string() + ".bad", fs::copy_options::overwrite_existing, ec);
  if (keepOriginal)
    fs::copy_file(path, aside, fs::copy_options::overwrite_existing, ec);
  else
    fs::rename(path, aside, ec);
  // The last copy or rename alone decides here: an empty result means that the draft itself was
  // not set aside.
  return ec ? "" : aside;
}
}  // namespace

std::string setDraftAside(const std::string& path, bool keepOriginal) {
  // loadDraft() already holds this lock, which is why it calls setAsideLocked() directly.
  FolderLock lock(fs::path(path).parent_path().string());
  return setAsideLocked(path, keepOriginal);
}

void removeHalfWritten(const std::string& draftPath, const std::string& album) {
  constexpr double kOldEnough = 60;  // seconds: a write under way takes far less
  const std::string draft = fs::path(draftPath).filename().string();
  removeStaleTemporaries(
      fs::path(draftPath).parent_path().string(),
      [&](const std::string& stem) { return stem == draft || baseName(stem); }, kOldEnough);
  removeStaleTemporaries(
      album, [](const std::string& stem) { return stem.rfind("picture_", 0) == 0; }, kOldEnough);
}

namespace {
bool readBase(const fs::path& file, const Painting& p, std::shared_ptr<const PagePixels>& out, std::string& error) {
  std::string bytes;
  if (!readRegularFile(file.string(), 64u << 20, bytes, error)) return false;
  // The decoder allocates what the header claims before it reads a pixel:
  // anything but the page's own size is refused first.
  auto be32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
  };
  // In a PNG the first chunk's type stands at byte 12, its width at 16 and its height at 20, high
  // byte first: 0, 0, 4, 0 reads as 1024. The length is tested first, so be32() stays within the
  // bytes.
  if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0 || be32(16) != static_cast<uint32_t>(p.width) ||
      be32(20) != static_cast<uint32_t>(p.height)) {
    error = "not a picture of the page's size";
    return false;
  }
  if (error = render::pngDamage(bytes); !error.empty()) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* s = rw ? IMG_LoadPNG_RW(rw) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!s) {
    error = std::string("not a picture: ") + IMG_GetError();
    return false;
  }
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!c || c->w != p.width || c->h != p.height) {
    if (c) SDL_FreeSurface(c);
    error = "not the page's size";
    return false;
  }
  auto px = std::make_shared<PagePixels>();
  px->width = c->w;
  px->height = c->h;
  px->rgba.resize(static_cast<size_t>(c->w) * static_cast<size_t>(c->h) * 4);
  // Rows are copied one at a time, since a surface's pitch may exceed width * 4 while rgba has no
  // padding.
  for (int y = 0; y < c->h; ++y)
    std::memcpy(&px->rgba[static_cast<size_t>(y) * static_cast<size_t>(c->w) * 4],
                static_cast<uint8_t*>(c->pixels) + static_cast<ptrdiff_t>(y) * c->pitch, static_cast<size_t>(c->w) * 4);
  SDL_FreeSurface(c);
  px->serial = ++gPixelSerial;
  // With its file name kept, the next saveDraft() names this file again instead of writing a
  // second one and deleting it.
  px->file = file.filename().string();
  out = std::move(px);
  return true;
}
}  // namespace

// With no draft on disk it returns true and leaves out as it was. A file that cannot be read stays
// in place, while one that is read but refused, or whose base is, gets set aside, and the error
// says where it went.
bool loadDraft(const std::string& path, Painting& out, std::string& error) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return true;
  // The draft and the page it names, as one instance left them.
  FolderLock lock(fs::path(path).parent_path().string());
  std::string text, baseFile;
  if (!readRegularFile(path, 256u << 20, text, error)) return false;
  Painting p;
  if (paintingFromJson(text, p, error, &baseFile)) {
    if (baseFile.empty()) {
      out = std::move(p);
      return true;
    }
    if (readBase(fs::path(path).parent_path() / baseFile, p, p.base, error)) {
      out = std::move(p);
      return true;
    }
    error = "its page " + baseFile + ": " + error;
  }
  std::string aside = setAsideLocked(path, false);
  error += aside.empty() ? " (left in place)" : " (kept as " + aside + ")";
  return false;
}

// ---- Keeping the draft ----------------------------------------------------------

void DraftKeeper::keep(const Painting& p) {
  // Only the newest painting counts: five kept during one slow write lead to one more write, of
  // the fifth. busy_ and hasPending_ change under one lock, so a painting kept just as the writer
  // stops is either taken by it or starts a new task.
  bool start = false;
  {
    std::lock_guard<std::mutex> l(m_);
    pending_ = p;
    hasPending_ = true;
    start = !busy_;
    busy_ = true;
  }
  if (!start) return;  // the writer takes it when it is done with the last
  // busy_ was false, so the previous writer has nothing more to save and only its task remains to
  // end.
  task_.wait();
  task_.start([this] { write(); });
}

void DraftKeeper::write() {
  for (;;) {
    Painting p;
    {
      std::lock_guard<std::mutex> l(m_);
      if (!hasPending_) {
        busy_ = false;
        return;
      }
      // Taken under the lock but saved outside it, so keep() can hand over a newer painting while
      // the disk is busy.
      p = std::move(pending_);
      pending_ = Painting{};
      hasPending_ = false;
    }
    std::string error;
    bool ok = saveDraft(path_, p, error);
    std::lock_guard<std::mutex> l(m_);
    // A full disk fails every stroke's write: said once, until one succeeds.
    if (!ok && !failing_) error_ = error;
    failing_ = !ok;
  }
}

// The writer returns once nothing is pending, so this also waits for a painting kept while it was
// writing.
void DraftKeeper::flush() { task_.wait(); }

std::string DraftKeeper::takeError() {
  std::lock_guard<std::mutex> l(m_);
  // Reading empties it, so a failure is reported once.
  return std::exchange(error_, std::string());
}

}  // namespace pw
