/*
 * Turns levels/dots.json into the table of connect-the-dots levels and answers lookups in it. The
 * shared table is built on first use: load() checks the keys, takes the file-wide picture box,
 * then hands each entry to parseLevel(). Entries gather in a local vector that replaces levels_
 * only after the whole file has passed, so one bad point rejects the file, not just its level.
 * Lookups count from 1.
 */
#include "DotLevels.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <utility>

#include "pollywick/json_file.h"
#include "pollywick/log.h"
#include "pollywick/paths.h"

using nlohmann::json;

namespace {

// A stream prints 1.25 as "1.25", where std::to_string would give "1.250000" in the error
// messages.
std::string fmt(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

// Takes any finite number and leaves the range to the caller, since box edges and points have
// different limits. The finite test matters: a NaN would pass the callers' < and > checks.
bool unitNumber(const json& v, double& out) {
  if (!v.is_number()) return false;
  out = v.get<double>();
  return std::isfinite(out);
}

// A box may reach past the square: a picture's own transparent margin can lie outside.
bool parseBox(const json& b, std::array<float, 4>& out) {
  double v[4] = {0, 0, 0, 0};
  if (!b.is_array() || b.size() != 4) return false;
  for (size_t i = 0; i < 4; i++)
    if (!unitNumber(b[i], v[i]) || v[i] < -1 || v[i] > 2) return false;
  // Equal edges fail too: [0.2, 0, 0.2, 1] has no width and is refused.
  if (v[0] >= v[2] || v[1] >= v[3]) return false;
  // Written only once all four edges have passed, so a refused box leaves the caller's value
  // whole.
  for (size_t i = 0; i < 4; i++) out[i] = static_cast<float>(v[i]);
  return true;
}

// The table's keys, and a level's; each value is checked where it is read.
constexpr pw::KeyRule kFileKeys[] = {
    {"format", pw::ValueKind::Value, {}, "what made the table"},
    {"levels", pw::ValueKind::Value, {}, "the levels in order"},
    {"picture_box", pw::ValueKind::Value, {}, "where the pictures lie in their square"},
};
constexpr pw::KeyRule kLevelKeys[] = {
    {"level", pw::ValueKind::Value, {}, "its number"},
    {"picture", pw::ValueKind::Value, {}, "the word picture's number"},
    {"picture_box", pw::ValueKind::Value, {}, "this picture's own box"},
    {"picture_fnv1a", pw::ValueKind::Value, {}, "the hash of the picture traced"},
    {"points", pw::ValueKind::Value, {}, "the dots in order"},
};

const char* kBadBox = "\"picture_box\" must be [left, bottom, right, top] with left < right and bottom < top";

// Checks one level entry; returns "" or what is wrong with it.
std::string parseLevel(const json& j, int number, const std::array<float, 4>& box, DotLevel& out) {
  if (!j.is_object()) return "not an object";
  // The key is optional, but when given it must match the entry's place: the third entry may say 3
  // or nothing, and 4 stops the load.
  if (j.contains("level") && !(j["level"].is_number_integer() && j["level"].get<long long>() == number))
    return "\"level\" is " + j["level"].dump() + ", expected " + std::to_string(number);
  // Compared as long long first, so the value is known to fit before it is read as an int.
  if (!j.contains("picture") || !j["picture"].is_number_integer() || j["picture"].get<long long>() < 1 ||
      j["picture"].get<long long>() > 100000)
    return "\"picture\" must be a picture number from 1";
  out.picture = j["picture"].get<int>();
  out.pictureBox = box;
  if (j.contains("picture_box") && !parseBox(j["picture_box"], out.pictureBox)) return kBadBox;
  if (!j.contains("points") || !j["points"].is_array()) return "no \"points\" array";
  const json& pts = j["points"];
  // The upper limit also protects fillRows(), which copies points into MAX_POINTS rows without a
  // check of its own.
  if (pts.size() < DotLevels::MIN_POINTS || pts.size() > DotLevels::MAX_POINTS)
    return std::to_string(pts.size()) + " points, expected " + std::to_string(DotLevels::MIN_POINTS) + " to " +
           std::to_string(DotLevels::MAX_POINTS);
  std::set<std::pair<float, float>> seen;
  for (size_t i = 0; i < pts.size(); i++) {
    const json& p = pts[i];
    std::string at = "point " + std::to_string(i + 1) + ": ";
    double x = 0, y = 0;
    if (!p.is_array() || p.size() != 2 || !unitNumber(p[0], x) || !unitNumber(p[1], y))
      return at + "expected [x, y], got " + p.dump();
    if (x < 0 || x > 1) return at + "x " + fmt(x) + " outside 0 to 1";
    if (y < 0 || y > 1) return at + "y " + fmt(y) + " outside 0 to 1";
    std::array<float, 2> q{static_cast<float>(x), static_cast<float>(y)};
    // Compares the stored floats, so two points that differ in the file but round to the same
    // floats count as a repeat.
    if (!seen.insert({q[0], q[1]}).second) return at + "repeats an earlier point";
    out.points.push_back(q);
  }
  return "";
}

}  // namespace

const DotLevels& DotLevels::shared() {
  // The lambda runs once per process. A failed read is not tried again: the empty table stays.
  static const DotLevels table = [] {
    DotLevels t;
    std::string file = pw::findResource("levels/dots", {".json"});
    if (file.empty())
      t.error_ = "levels/dots.json: not found (looked in " + pw::resourceRoots() + ")";
    else
      t.load(file, t.error_);
    if (!t.error_.empty()) pw::log().error(t.error_ + "; the connect-the-dots game has no levels");
    return t;
  }();
  return table;
}

bool DotLevels::load(const std::string& path, std::string& error) {
  json j;
  std::string text;
  if (!pw::readJsonFile(path, j, text, error)) return false;
  if (j.is_object() && !pw::checkJsonObject(path, text, j, "", kFileKeys, error)) return false;
  if (!j.is_object() || !j.contains("levels") || !j["levels"].is_array()) {
    error = path + ": no \"levels\" array";
    return false;
  }
  std::array<float, 4> box{0.f, 0.f, 1.f, 1.f};
  if (j.contains("picture_box") && !parseBox(j["picture_box"], box)) {
    error = path + ": " + kBadBox;
    return false;
  }
  std::vector<DotLevel> levels;
  const json& arr = j["levels"];
  for (size_t i = 0; i < arr.size(); i++) {
    // This path counts from 0 while the messages below count from 1: the first entry is
    // "/levels/0" and "level 1".
    if (arr[i].is_object() &&
        !pw::checkJsonObject(path, text, arr[i], "/levels/" + std::to_string(i), kLevelKeys, error))
      return false;
    DotLevel lv;
    std::string why = parseLevel(arr[i], static_cast<int>(i) + 1, box, lv);
    if (!why.empty()) {
      error = path + ": level " + std::to_string(i + 1) + ": " + why;
      return false;
    }
    levels.push_back(std::move(lv));
  }
  if (levels.size() != TOTAL_LEVELS) {
    error = path + ": " + std::to_string(levels.size()) + " levels, expected " + std::to_string(TOTAL_LEVELS);
    return false;
  }
  levels_ = std::move(levels);
  error.clear();
  return true;
}

const DotLevel* DotLevels::level(int L) const {
  // An empty table has count() 0, so every L ends here. With 131 levels, L = 131 reads index 130.
  if (L < 1 || L > count()) return nullptr;
  return &levels_[static_cast<size_t>(L - 1)];
}

int DotLevels::fillRows(int L, Rows& rows) const {
  // Cleared before the lookup, so a 5-point level leaves rows 5 to 16 at zero whatever the
  // caller's array held.
  for (auto& r : rows) r = {0.f, 0.f};
  const DotLevel* lv = level(L);
  if (!lv) return 0;
  for (size_t i = 0; i < lv->points.size(); i++) rows[i] = lv->points[i];
  return static_cast<int>(lv->points.size());
}
