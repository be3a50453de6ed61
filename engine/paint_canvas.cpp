/*
 * A painting is kept as an ordered list of records (brush strokes, stamps and clear marks) in page
 * units, and pixels are made from that list whenever they are needed. Touches are mapped from
 * world to page and append to it, undo takes the last record off, and the drawing code replays it
 * at a given scale. Saving a picture replays it into a memory surface on a separate thread, then
 * writes the PNG under a name not yet taken. Drafts store the records themselves as JSON, so a
 * loaded painting can still be undone step by step.
 */
#include "engine/paint_canvas.h"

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
#include <thread>

#include "engine/files.h"
#include "engine/object.h"
#include "engine/paths.h"
#include "engine/render_internal.h"

namespace fs = std::filesystem;

namespace pw {

namespace {
std::vector<uint64_t> gCanvases;  // in the order they were built
// Set through injectPictureWriteFault and read on the save thread, hence atomic.
std::atomic<int> gWriteFault{0};
}  // namespace

// The newest canvas still in the scene; ids of those gone are dropped.
SceneObject* PaintCanvas::current() {
  SceneObject* found = nullptr;
  std::vector<uint64_t> alive;
  for (uint64_t id : gCanvases)
    if (SceneObject* o = resolveObject(id)) {
      alive.push_back(id);
      // The list runs from oldest to newest, so the last match wins. An inactive canvas is passed
      // over but keeps its place for when it is active again.
      if (o->paint && o->activeInHierarchy()) found = o;
    }
  gCanvases = std::move(alive);
  return found;
}
void PaintCanvas::setCurrent(const SceneObject* o) { gCanvases.push_back(objectId(o)); }

// Projects the point on the two edges that leave corner 0, which also works for a turned page. The
// y is flipped because page y runs down: on a page 1000 by 800, u = 0.25 and v = 0.75 give (250,
// 200). A point outside still gets its page place; the result tells whether it lies inside.
bool PaintCanvas::toPage(const SceneObject& o, Vec2 world, Vec2& page) const {
  Vec2 c[4];
  o.worldCorners(c);
  Vec2 ex = c[1] - c[0], ey = c[3] - c[0];
  float lx = ex.x * ex.x + ex.y * ex.y, ly = ey.x * ey.x + ey.y * ey.y;
  // A page squashed to nothing would divide by zero; page is then left unwritten.
  if (lx < 1e-6f || ly < 1e-6f) return false;
  Vec2 d = world - c[0];
  float u = (d.x * ex.x + d.y * ex.y) / lx, v = (d.x * ey.x + d.y * ey.y) / ly;
  page = {u * static_cast<float>(painting.width), (1 - v) * static_cast<float>(painting.height)};
  return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

bool PaintCanvas::touchBegin(const SceneObject& o, int finger, Vec2 world) {
  Vec2 p;
  if (!toPage(o, world, p)) return false;
  // If this finger still has a stroke open, it is finished before the new record goes in.
  touchEnd(finger);
  if (!stampPicture.empty()) {
    Stroke s;
    s.stamp = stampPicture;
    s.width = stampSize;
    s.points.push_back(p);
    painting.strokes.push_back(std::move(s));
    ++points_;
    // A stamp is complete at once: the finger is not put in active_, so its later moves add
    // nothing.
    return true;
  }
  Stroke s;
  s.color = brushColor;
  s.width = brushWidth;
  s.points.push_back(p);
  painting.strokes.push_back(std::move(s));
  // The stroke is held by index, not by pointer, because another finger's new stroke may make the
  // vector move its contents.
  active_[finger] = {painting.strokes.size() - 1, p};
  ++points_;
  return true;
}

void PaintCanvas::touchMove(const SceneObject& o, int finger, Vec2 world) {
  auto it = active_.find(finger);
  if (it == active_.end() || it->second.record >= painting.strokes.size()) return;
  Vec2 p;
  toPage(o, world, p);  // a finger that slides off the page still paints up to the edge
  // The margin of 200 page units lets a stroke run out over the edge without following the finger
  // without limit.
  p.x = std::clamp(p.x, -200.f, painting.width + 200.f);
  p.y = std::clamp(p.y, -200.f, painting.height + 200.f);
  Finger& f = it->second;
  // f.last stays put on a short move, so slow small moves add up until they reach minStep.
  if ((p - f.last).length() < minStep) return;
  // Each curve ends half way to the new point and bends towards the previous one, so neighbouring
  // curves meet without a corner. From (0,0), a move to (12,0) draws to (6,0); a further move to
  // (12,12) then draws to (12,6), bending towards (12,0).
  curveTo(painting.strokes[f.record], f.last, (f.last + p) * 0.5f);
  f.last = p;
}

void PaintCanvas::curveTo(Stroke& s, Vec2 control, Vec2 end) {
  // Copied, since push_back below may move the points. The stroke must already have one, which
  // touchBegin gives it.
  Vec2 start = s.points.back();
  float len = (control - start).length() + (end - control).length();
  // About one piece for every 6 page units, measured along start, control and end: a length of 12
  // gives 2 pieces, and anything under 12 gives 1.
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
    // A gap under half a page unit is not worth a point. After a plain tap the gap is 0, and the
    // stroke stays a single dot.
    if ((s.points.back() - it->second.last).length() >= 0.5f) {
      s.points.push_back(it->second.last);
      ++points_;
    }
  }
  active_.erase(it);
}

bool PaintCanvas::undo() {
  // Open strokes are dropped first: their indices could otherwise point at a removed record, or at
  // a later one that took its place.
  active_.clear();
  if (painting.strokes.empty()) return false;
  painting.strokes.pop_back();
  // points_ grows with added points and is not lowered here; epoch_ marks the changes that a count
  // of added points cannot show.
  ++epoch_;
  return true;
}

// Clearing adds a record instead of emptying the list, so undo brings the picture back. On a blank
// page nothing is added, which keeps repeated clears from piling up as undo steps.
void PaintCanvas::clear() {
  active_.clear();
  if (blank()) return;
  Stroke s;
  s.clear = true;
  painting.strokes.push_back(std::move(s));
  ++epoch_;
}

void PaintCanvas::replace(Painting p) {
  active_.clear();
  painting = std::move(p);
  ++epoch_;
}

bool PaintCanvas::blank() const { return painting.strokes.empty() || painting.strokes.back().clear; }

// ---- Drawing the records ----------------------------------------------------

void render::strokeGeometry(const Stroke& s, size_t from, float scale, Geometry& g) {
  SDL_Color col = toSdl(s.color);
  // Half the width, and never under half a pixel, so a thin line stays visible at a small scale.
  float hw = std::max(0.5f, s.width * scale / 2);
  size_t n = s.points.size();
  // Round joints: a disc at every point, sides enough to look round at its size.
  int sides = std::clamp(static_cast<int>(hw * 0.8f), 8, 40);
  // A segment reaches back to the point before it, so starting at a later from joins on to what
  // was drawn earlier. Point 0 has none before it, hence the 1.
  for (size_t k = std::max<size_t>(from, 1); k < n; ++k)
    g.segment(s.points[k - 1] * scale, s.points[k] * scale, hw, col);
  // A stroke of one point has no segments and shows as this disc alone.
  for (size_t k = from; k < n; ++k) g.disc(s.points[k] * scale, hw, sides, col);
}

// The stamp's width is its longer side, centred on its one point: size 100 gives 100 by 50 at
// aspect 2, and 50 by 100 at aspect 0.5. An aspect of 0 or less leaves it square.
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
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    // The SVG loader does not close the stream it reads from.
    SDL_RWclose(rw);
    return s;
  }
  std::string why;
  return render::loadPicture(file, why);
}
}  // namespace

// Gives the index of the first record that still shows. For stroke, clear, stroke it is 2; when
// the clear is last it equals the size, and nothing is drawn.
size_t render::lastClear(const Painting& p) {
  for (size_t i = p.strokes.size(); i-- > 0;)
    if (p.strokes[i].clear) return i + 1;
  return 0;
}

// Strokes are gathered into one batch, which is drawn early when a stamp comes, to keep the order
// of the layers. A clear record has no points and wipes nothing here, so the caller passes
// lastClear as from to skip what it hides.
void render::drawPainting(SDL_Renderer* r, const Painting& p, size_t from, float scale) {
  Geometry g;
  std::map<std::string, SDL_Texture*> stamps;  // by picture and size
  for (size_t i = from; i < p.strokes.size(); ++i) {
    const Stroke& s = p.strokes[i];
    if (s.stamp.empty()) {
      strokeGeometry(s, 0, scale, g);
      // Keeps the batch from growing without bound on a long painting.
      if (g.v.size() > 60000) g.draw(r, nullptr);
      continue;
    }
    g.draw(r, nullptr);  // what lies under the stamp first
    int size = std::max(1, static_cast<int>(std::lround(s.width * scale)));
    // A picture that could not be loaded stays in the map as null, so it is tried once and its
    // stamps are skipped.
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

// Draws with a software renderer into a surface in memory, so it needs no window and can run on
// the save thread. At the largest page, 8192 by 8192, that surface takes 256 MiB.
bool encodePaintingPng(const Painting& p, std::string& png, std::string& error) {
  if (p.width <= 0 || p.height <= 0 || p.width > 8192 || p.height > 8192) {
    error = "bad page size";
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  if (!r) {
    error = SDL_GetError();
    SDL_FreeSurface(s);
    return false;
  }
  SDL_Color paper = render::toSdl(p.paper);
  // The paper's own alpha is ignored: the page starts out opaque.
  SDL_SetRenderDrawColor(r, paper.r, paper.g, paper.b, 255);
  SDL_RenderClear(r);
  render::drawPainting(r, p, render::lastClear(p), 1.f);
  // SDL may hold drawing commands back; this carries them out before the renderer goes and the
  // surface is read.
  SDL_RenderPresent(r);
  SDL_DestroyRenderer(r);
  const bool ok = render::encodePng(s, png, error);
  SDL_FreeSurface(s);
  return ok;
}

void injectPictureWriteFault(int errnoValue) { gWriteFault = errnoValue; }

// The bytes go in full to a temporary file first, and the final name is given after that, so a
// failed write leaves no half picture under it.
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
  // The error number comes in as an argument because unlink may change errno.
  auto fail = [&](int e) {
    ::unlink(tmp.c_str());
    error = "cannot write " + tmp + ": " + std::strerror(e);
    return false;
  };
  // link() never replaces: a name taken by an earlier save moves on to -2, -3 ...
  for (int n = 1; n < 1000; ++n) {
    // For base "cat" the names tried are cat.png, cat-2.png and so on up to cat-999.png.
    std::string target = folder + "/" + base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
    if (::link(tmp.c_str(), target.c_str()) == 0) {
      ::unlink(tmp.c_str());
      path = target;
      syncFolder(folder);
      return true;
    }
    if (errno == EEXIST) continue;
    // A file system without hard links: rename, having checked the name is free.
    if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV) {
      struct stat st {};
      // rename would replace an existing file. lstat also finds a symbolic link whose target is
      // gone, so that name counts as taken.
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

struct PictureSave::State {
  std::thread thread;
  // Set last by the thread. ok, path and error belong to the thread until then and may be read
  // once it is true.
  std::atomic<bool> done{false};
  bool started = false;
  bool ok = false;
  std::string path, error;
};

PictureSave::PictureSave() : s_(std::make_unique<State>()) {}
// The thread writes into State, so State must outlive it.
PictureSave::~PictureSave() { wait(); }

bool PictureSave::start(Painting p, std::string folder, std::string base) {
  if (running()) return false;
  // A finished thread still has to be joined: destroying a joinable std::thread ends the program.
  // A result nobody collected is dropped with the old State.
  wait();
  s_ = std::make_unique<State>();
  s_->started = true;
  State* st = s_.get();
  // The thread owns its painting and names, so the canvas can go on changing during the save.
  st->thread = std::thread([st, p = std::move(p), folder = std::move(folder), base = std::move(base)] {
    std::string png;
    st->ok = encodePaintingPng(p, png, st->error) && writePictureUnique(folder, base, png, st->path, st->error);
    st->done = true;
  });
  return true;
}

bool PictureSave::running() const { return s_->started && !s_->done; }

// Hands over each result once: started is reset, so later calls return false until another start.
// The three outputs are untouched when it returns false.
bool PictureSave::finished(bool& ok, std::string& path, std::string& error) {
  if (!s_->started || !s_->done) return false;
  if (s_->thread.joinable()) s_->thread.join();
  s_->started = false;
  ok = s_->ok;
  path = s_->path;
  error = s_->error;
  return true;
}

// Leaves started as it is, so finished can still collect the result afterwards.
void PictureSave::wait() {
  if (s_ && s_->thread.joinable()) s_->thread.join();
}

// ---- Drafts -------------------------------------------------------------------

std::string paintingToJson(const Painting& p) {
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
      xy.push_back(std::round(v.x * 10) / 10);
      xy.push_back(std::round(v.y * 10) / 10);
    }
    strokes.push_back({{"color", {s.color.r, s.color.g, s.color.b, s.color.a}}, {"width", s.width}, {"points", xy}});
  }
  // The number under "painting" is the format version, which paintingFromJson insists on.
  nlohmann::json j = {{"painting", 1},
                      {"width", p.width},
                      {"height", p.height},
                      {"paper", {p.paper.r, p.paper.g, p.paper.b, p.paper.a}},
                      {"strokes", strokes}};
  return j.dump();
}

namespace {
// A picture name as scenes write them: no way out of the images folder.
bool stampName(const std::string& n) {
  if (n.empty() || n.size() > 200 || n[0] == '/' || n.find("..") != std::string::npos) return false;
  return std::all_of(n.begin(), n.end(), [](char ch) {
    // The dot is not in the set, so a name carries no extension; the picture lookup supplies it.
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' ||
           ch == '/';
  });
}
}  // namespace

// Everything is read into a local painting and moved to out at the very end, so out keeps its old
// content when any check fails.
bool paintingFromJson(const std::string& text, Painting& out, std::string& error) {
  // With exceptions off, text that does not parse comes back as a discarded value, tested below.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  auto bad = [&](const std::string& why) {
    error = why;
    return false;
  };
  if (j.is_discarded() || !j.is_object()) return bad("not JSON");
  if (j.value("painting", 0) != 1) return bad("not a painting of a known version");
  auto color = [](const nlohmann::json& c, Color& col) {
    if (!c.is_array() || c.size() != 4) return false;
    for (auto& x : c)
      if (!x.is_number() || !std::isfinite(x.get<float>())) return false;
    col = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()};
    return true;
  };
  Painting p;
  // A missing key reads as null here, which fails the type test like any wrong type.
  if (!j["width"].is_number_integer() || !j["height"].is_number_integer()) return bad("no page size");
  p.width = j["width"].get<int>();
  p.height = j["height"].get<int>();
  if (p.width < 16 || p.height < 16 || p.width > 8192 || p.height > 8192) return bad("page size out of range");
  if (!color(j["paper"], p.paper)) return bad("bad paper colour");
  const nlohmann::json& st = j["strokes"];
  if (!st.is_array()) return bad("no strokes");
  for (size_t i = 0; i < st.size(); ++i) {
    const nlohmann::json& s = st[i];
    // Strokes are counted from 0 in the messages, as in "stroke 3: bad colour".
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
      // Wider than painting can reach: the largest page plus the 200 units touchMove allows comes
      // to 8392.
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
    // x and y alternate in one flat list, so [1, 2, 3, 4] is two points. An odd count or an empty
    // list is refused.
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
  return true;
}

bool saveDraft(const std::string& path, const Painting& p, std::string& error) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  return writeFileAtomically(path, paintingToJson(p), error);
}

bool loadDraft(const std::string& path, Painting& out, std::string& error) {
  std::error_code ec;
  // Having no draft yet is not a failure: the result is true and out stays as it was.
  if (!fs::exists(path, ec)) return true;
  std::string text;
  if (!readRegularFile(path, 256u << 20, text, error)) return false;
  if (paintingFromJson(text, out, error)) return true;
  // A draft that was read but not understood is moved aside, so the next load finds none and a
  // later save does not overwrite it. One that could not be read at all has already returned above
  // and keeps its name.
  std::string aside = path + ".bad";
  fs::rename(path, aside, ec);
  error += ec ? " (left in place)" : " (kept as " + aside + ")";
  return false;
}

}  // namespace pw
