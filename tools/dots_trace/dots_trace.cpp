// Authors the connect-the-dots level table: rasterises each level's picture,
// traces the outer contour of its silhouette and picks the level's points
// along it, then writes resources/levels/dots.json. It can also draw a
// contact sheet of every level over its faint picture, to look at the result.
//
//   dots_trace [--pictures DIR] [--overrides FILE] [--out FILE] [--sheet DIR] [--only N,...]
//
// Picture number n is DIR/NNN.svg with NNN = n - 1 in three digits (the word
// number); DIR defaults to resources/images/words. --map FILE gives "number path"
// lines instead. Levels named in the overrides
// file with "points" are copied from it verbatim; other keys there tune one
// level's tracing (see README.md beside this file).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// main writes the output only when exactly this many levels succeed. The format text in toJson
// spells the number out, so the two must change together.
constexpr int kLevels = 131;
// Points per level, indexed by the level number minus one: level 1 has 12 and level 7 has 5.
// Points given in the overrides must match these counts too, or main rejects the level.
constexpr std::array<int, kLevels> kCounts = {
    12, 13, 17, 14, 16, 12, 5,  16, 14, 12, 14, 11, 17, 13, 15, 14, 16, 17, 12, 13, 11, 6,  12, 7,  4,  9,  6,
    4,  8,  15, 17, 17, 15, 11, 12, 17, 17, 15, 10, 17, 17, 17, 15, 17, 12, 11, 7,  10, 6,  15, 12, 10, 17, 10,
    11, 17, 15, 12, 17, 10, 17, 14, 14, 11, 17, 17, 12, 17, 17, 17, 17, 17, 17, 16, 17, 17, 17, 17, 13, 17, 12,
    9,  16, 14, 13, 15, 11, 12, 14, 17, 13, 11, 17, 14, 12, 17, 17, 17, 17, 17, 17, 17, 17, 17, 13, 13, 12, 17,
    17, 12, 16, 12, 16, 15, 13, 13, 17, 14, 17, 13, 12, 15, 17, 17, 3,  11, 4,  10, 17, 15, 16};

// Where the picture is drawn inside the unit square of the coordinates.
constexpr double kBoxLo = 0.05, kBoxHi = 0.95;
// Margins that check() warns about. They lie outside the picture box, and traced points stay
// inside that box, so only points from the overrides can trip them.
constexpr double kMinCoord = 0.03, kMaxCoord = 0.98;
// Dots closer than this (in units of the square's side) would overlap on screen.
constexpr double kMinGap = 0.07;

// Radii in Tuning are fractions of this side: 0.01 means 3.6 pixels. One pixel covers 0.9 / 360 =
// 0.0025 of the unit square.
constexpr int kRaster = 360;   // rasterised picture side, pixels
// A level of 12 points has 20 samples per chord on average. The tables in choosePoints grow with
// this number, and so does the time they take.
constexpr int kSamples = 240;  // contour samples the points are chosen from

// Some pictures have no level: 84 maps to 84 but 85 to 86, 89 to 90 but 90 to 95, and 92 to 97 but
// 93 to 99. Pictures 85, 91 to 94 and 98 are thus skipped, and level 131 uses picture 137.
int pictureOf(int level) {
  if (level <= 84) return level;
  if (level <= 89) return level + 1;
  if (level <= 92) return level + 5;
  return level + 6;
}

// Serves for pixels, for the unit square and for plain vectors. y runs down in pixels and up in
// the unit square, so a point must be converted before the two are mixed.
struct Pt {
  double x, y;
};
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
double dot(Pt a, Pt b) { return a.x * b.x + a.y * b.y; }
double len(Pt a) { return std::sqrt(dot(a, a)); }

// Distance to the segment, not to the endless line through it, because t is clamped. For p = (3,
// 1), a = (0, 0), b = (2, 0), t is 1.5, clamped to 1, and the result is 1 + 1 = 2. A segment of no
// length gives the distance to a.
double segDist2(Pt p, Pt a, Pt b) {
  Pt ab = b - a, ap = p - a;
  double l2 = dot(ab, ab);
  double t = l2 > 0 ? std::clamp(dot(ap, ab) / l2, 0.0, 1.0) : 0.0;
  Pt d = {ap.x - t * ab.x, ap.y - t * ab.y};
  return dot(d, d);
}

// The defaults apply to a level whose overrides leave the key out; tuningFrom fills in the rest.
struct Tuning {
  double threshold = 0.5;  // alpha fraction that counts as inside
  double close = -1;       // closing radius as a fraction of the side; <0: smallest that joins the parts
  bool hull = false;       // outline the convex hull instead
  // May be negative or larger than the number of points; trace wraps it round.
  int start = 0;           // rotate the chosen start by this many points
  // Direction as seen on the screen; without it the points run counter-clockwise.
  bool clockwise = false;
  double spacing = 3.0;   // weight of even spacing against fidelity to the contour
  double minPart = 0.02;  // parts smaller than this fraction of the silhouette are ignored
  double open = 0;        // opening radius (fraction of the side): trims stems and handles thinner than twice it
};

// The index of pixel (x, y) in a row-major square of side n.
size_t idx(int x, int y, int n) { return static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x); }

// A square bitmap whose cells must be exactly 0 or 1: area() counts the ones, and closing()
// combines masks bit by bit.
struct Mask {
  int n = 0;
  std::vector<unsigned char> m;
  // Unchecked, so x and y must lie inside the square. get() answers 0 outside it, which lets
  // neighbour scans run over the edge.
  unsigned char& at(int x, int y) { return m[idx(x, y, n)]; }
  unsigned char get(int x, int y) const { return x < 0 || y < 0 || x >= n || y >= n ? 0 : m[idx(x, y, n)]; }
  size_t area() const { return static_cast<size_t>(std::count(m.begin(), m.end(), 1)); }
};

// Returns null on failure; otherwise the caller owns the surface and must free it.
SDL_Surface* rasterise(const std::string& file, int side) {
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, side, side);
  SDL_RWclose(rw);
  if (!s) return nullptr;
  // RGBA32 fixes the order of the bytes on every machine, so that silhouette can read alpha as
  // byte 3 of each pixel.
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  return c;
}

// One-dimensional squared distance transform (Felzenszwalb and Huttenlocher).
void edt1(const std::vector<double>& f, std::vector<double>& d, int n) {
  // Computes d[q] = min over p of (q - p)² + f[p], as the lower envelope of one parabola per p. v
  // lists the parabolas on the envelope from left to right, and v[k] is the lowest between z[k]
  // and z[k + 1]. f is still read while d is written, so they must be different vectors.
  std::vector<int> v(static_cast<size_t>(n));
  std::vector<double> z(static_cast<size_t>(n) + 1);
  auto F = [&](int q) { return f[static_cast<size_t>(q)] + static_cast<double>(q) * q; };
  int k = 0;
  v[0] = 0;
  z[0] = -1e300;
  z[1] = 1e300;
  for (int q = 1; q < n; q++) {
    double s = (F(q) - F(v[static_cast<size_t>(k)])) / (2.0 * (q - v[static_cast<size_t>(k)]));
    // If the new parabola meets the last one left of where that one begins, the last is hidden
    // everywhere and is removed. z[0] = -1e300 ends the loop before k can fall below 0.
    while (s <= z[static_cast<size_t>(k)]) {
      k--;
      s = (F(q) - F(v[static_cast<size_t>(k)])) / (2.0 * (q - v[static_cast<size_t>(k)]));
    }
    k++;
    v[static_cast<size_t>(k)] = q;
    z[static_cast<size_t>(k)] = s;
    z[static_cast<size_t>(k) + 1] = 1e300;
  }
  // q only rises, so k only moves forward and the pass stays linear. With f = {0, inf, inf, 0} the
  // parabolas of 0 and 3 meet at 1.5, which gives d = {0, 1, 1, 0}.
  k = 0;
  for (int q = 0; q < n; q++) {
    while (z[static_cast<size_t>(k) + 1] < q) k++;
    int p = v[static_cast<size_t>(k)];
    d[static_cast<size_t>(q)] = static_cast<double>(q - p) * (q - p) + f[static_cast<size_t>(p)];
  }
}

// Squared distance from every pixel to the nearest pixel where m == value.
std::vector<double> distanceTo(const Mask& mk, unsigned char value) {
  int n = mk.n;
  // Far above the largest possible squared distance, about 2 · 360² = 259200, yet finite, so that
  // differences in edt1 do not turn into NaN. If no pixel has the value, every result stays at
  // least this large and counts as out of reach.
  const double inf = 1e12;
  std::vector<double> g(static_cast<size_t>(n) * static_cast<size_t>(n)), f(static_cast<size_t>(n)),
      d(static_cast<size_t>(n));
  // Columns first, then rows over the columns' results: a squared distance is dy² + dx², so two
  // passes in one dimension give the exact distance in the plane.
  for (int x = 0; x < n; x++) {
    for (int y = 0; y < n; y++) f[static_cast<size_t>(y)] = mk.get(x, y) == value ? 0 : inf;
    edt1(f, d, n);
    for (int y = 0; y < n; y++) g[idx(x, y, n)] = d[static_cast<size_t>(y)];
  }
  for (int y = 0; y < n; y++) {
    for (int x = 0; x < n; x++) f[static_cast<size_t>(x)] = g[idx(x, y, n)];
    edt1(f, d, n);
    for (int x = 0; x < n; x++) g[idx(x, y, n)] = d[static_cast<size_t>(x)];
  }
  return g;
}

// Components of 8-connected pixels; returns labels (0 = background) and areas.
std::vector<int> label(const Mask& mk, std::vector<size_t>& areas) {
  int n = mk.n;
  std::vector<int> lab(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
  // Entry 0 stands for the background and stays 0, so that a label can be used directly as an
  // index into areas.
  areas.assign(1, 0);
  std::vector<int> stack;
  for (int i = 0; i < n * n; i++) {
    if (!mk.m[static_cast<size_t>(i)] || lab[static_cast<size_t>(i)]) continue;
    int id = static_cast<int>(areas.size());
    areas.push_back(0);
    stack.push_back(i);
    // Labelled when pushed rather than when popped; otherwise a pixel with several labelled
    // neighbours would enter the stack, and its area, more than once.
    lab[static_cast<size_t>(i)] = id;
    while (!stack.empty()) {
      int p = stack.back();
      stack.pop_back();
      areas[static_cast<size_t>(id)]++;
      int px = p % n, py = p / n;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
          int qx = px + dx, qy = py + dy;
          // Must come before idx: get() also turns down neighbours beyond the edge, for which the
          // index would be wrong.
          if (!mk.get(qx, qy)) continue;
          size_t q = idx(qx, qy, n);
          if (lab[q]) continue;
          lab[q] = id;
          stack.push_back(static_cast<int>(q));
        }
    }
  }
  return lab;
}

// Everything the outside cannot reach (4-connected) becomes inside.
void fillHoles(Mask& mk) {
  int n = mk.n;
  // Marks the background that is joined to the border.
  std::vector<unsigned char> out(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
  std::vector<int> stack;
  auto push = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= n || y >= n) return;
    size_t i = idx(x, y, n);
    if (out[i] || mk.m[i]) return;
    out[i] = 1;
    stack.push_back(static_cast<int>(i));
  };
  // Starts from all four edges, since ink touching the border can split the outside into separate
  // regions. Spreading in four directions matches the 8-connected ink: a diagonal line of pixels
  // closes off a hole instead of leaking at its corners.
  for (int i = 0; i < n; i++) push(i, 0), push(i, n - 1), push(0, i), push(n - 1, i);
  while (!stack.empty()) {
    int p = stack.back();
    stack.pop_back();
    int x = p % n, y = p / n;
    push(x + 1, y), push(x - 1, y), push(x, y + 1), push(x, y - 1);
  }
  for (size_t i = 0; i < mk.m.size(); i++) mk.m[i] = out[i] ? 0 : 1;
}

// Grows the ink by r pixels, then shrinks it by r. Gaps between facing edges up to about 2r wide
// fill in, because the growth from both sides meets, while outer edges return to about where they
// were.
Mask closing(const Mask& mk, double r) {
  Mask grown = mk;
  std::vector<double> d = distanceTo(mk, 1);
  for (size_t i = 0; i < d.size(); i++) grown.m[i] = d[i] <= r * r ? 1 : 0;
  std::vector<double> e = distanceTo(grown, 0);
  Mask out = mk;
  for (size_t i = 0; i < e.size(); i++) out.m[i] = e[i] > r * r ? 1 : 0;
  // Keeps the original pixels whatever the two thresholds decided, so closing can only add ink.
  for (size_t i = 0; i < out.m.size(); i++) out.m[i] |= mk.m[i];
  return out;
}

// Shrinks by r pixels, then grows back by r. What vanished in the shrinking has nothing left to
// grow from: with r = 3.6 a long stem 6 pixels wide goes, its middle being at most 3 from the
// outside (9 < 12.96), while one 7 wide stays (16 > 12.96).
Mask opening(const Mask& mk, double r) {
  Mask shrunk = mk;
  std::vector<double> e = distanceTo(mk, 0);
  for (size_t i = 0; i < e.size(); i++) shrunk.m[i] = e[i] > r * r ? 1 : 0;
  std::vector<double> d = distanceTo(shrunk, 1);
  Mask out = mk;
  for (size_t i = 0; i < d.size(); i++) out.m[i] = d[i] <= r * r ? 1 : 0;
  return out;
}

// Keeps the largest component; returns its share of the mask's area.
double keepLargest(Mask& mk) {
  std::vector<size_t> areas;
  std::vector<int> lab = label(mk, areas);
  size_t total = 0, best = 0;
  int bestId = 0;
  // Labels begin at 1, past the background. On a tie the strict comparison keeps the component met
  // first in row order.
  for (size_t i = 1; i < areas.size(); i++) {
    total += areas[i];
    if (areas[i] > best) best = areas[i], bestId = static_cast<int>(i);
  }
  for (size_t i = 0; i < mk.m.size(); i++) mk.m[i] = lab[i] == bestId ? 1 : 0;
  return total ? static_cast<double>(best) / static_cast<double>(total) : 0.0;
}

// The limit is relative to the largest part, not to the whole area: with a largest part of 20000
// pixels and minPart 0.02, parts below 400 go. The largest part itself stays for any minPart up to
// 1.
void dropSpecks(Mask& mk, double minPart) {
  std::vector<size_t> areas;
  std::vector<int> lab = label(mk, areas);
  // areas holds at least the background's entry, so there is a maximum to read even for an empty
  // mask.
  size_t best = *std::max_element(areas.begin(), areas.end());
  for (size_t i = 0; i < mk.m.size(); i++)
    if (lab[i] && static_cast<double>(areas[static_cast<size_t>(lab[i])]) < minPart * static_cast<double>(best))
      mk.m[i] = 0;
}

// Outer boundary of one 8-connected component by Moore-neighbour tracing, with
// Jacob's stopping rule so a one-pixel neck at the start does not end it early.
std::vector<Pt> traceBoundary(const Mask& mk) {
  int n = mk.n;
  int sx = -1, sy = -1;
  // Finds the leftmost pixel of the topmost inked row. The trace relies on this choice: nothing
  // above it or to its west is inked, so it is sure to lie on the outer boundary.
  for (int y = 0; y < n && sx < 0; y++)
    for (int x = 0; x < n; x++)
      if (mk.get(x, y)) {
        sx = x, sy = y;
        break;
      }
  std::vector<Pt> out;
  if (sx < 0) return out;
  // clockwise on screen (y down), starting east
  static const int dx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
  static const int dy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  // Finds the next boundary pixel. Given the direction of the last move, it searches clockwise
  // from a quarter turn to the left of it: after a move east (0) it tries north (6), north-east
  // (7), east (0) and so on. Thus the walk keeps the outside on its left. It returns -1 for a
  // pixel without neighbours.
  auto step = [&](int cx, int cy, int dir) {
    int start = (dir + 6) % 8;
    for (int k = 0; k < 8; k++) {
      int d = (start + k) % 8;
      if (mk.get(cx + dx[d], cy + dy[d])) return d;
    }
    return -1;
  };
  int cx = sx, cy = sy;
  // Passing 6 makes the search begin at 4, west.
  int first = step(cx, cy, 6);  // the row above and the pixel to the west are empty
  if (first < 0) return {{sx + 0.5, sy + 0.5}};
  int dir = first;
  // An upper bound on the steps, so that the loop ends even if the stopping state does not come
  // round again.
  size_t guard = static_cast<size_t>(n) * static_cast<size_t>(n) * 4;
  do {
    // Points are pixel centres. A part one pixel wide is walked out and back, so its pixels can
    // appear twice.
    out.push_back({cx + 0.5, cy + 0.5});
    cx += dx[dir], cy += dy[dir];
    dir = step(cx, cy, dir);
  } while (!(cx == sx && cy == sy && dir == first) && out.size() < guard);
  return out;
}

std::vector<Pt> convexHull(std::vector<Pt> p) {
  // The monotone chain method needs this order: one sweep from left to right builds one side of
  // the hull, and the sweep back builds the other.
  std::sort(p.begin(), p.end(), [](Pt a, Pt b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  auto cross = [](Pt o, Pt a, Pt b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  // Room for both chains before the duplicates and inner points are dropped.
  std::vector<Pt> h(p.size() * 2);
  size_t k = 0;
  for (size_t i = 0; i < p.size(); i++) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) k--;
    h[k++] = p[i];
  }
  // Starts at the last point but one, as the last already ends the first chain. t keeps that first
  // chain from being popped while the second is built. Popping at a cross product of 0 as well
  // leaves out points on a straight edge.
  for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0) k--;
    h[k++] = p[i];
  }
  // The second chain ends on the starting point again, so the last entry is dropped.
  h.resize(k > 0 ? k - 1 : 0);
  return h;
}

// Shoelace formula: positive for a counter-clockwise outline when y runs up. The square (0,0),
// (1,0), (1,1), (0,1) gives 1, and the reverse order gives -1.
double signedArea(const std::vector<Pt>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); i++) {
    const Pt &u = p[i], &v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

// Places count samples at equal steps along the closed outline, beginning at poly[0]. The last one
// stops a step short of the start: a perimeter of 4 with 8 samples gives 0, 0.5, up to 3.5.
std::vector<Pt> resample(const std::vector<Pt>& poly, int count) {
  size_t n = poly.size();
  std::vector<double> acc(n + 1, 0.0);
  // acc[i] is the length of outline before corner i; the wrap-around adds the closing edge as
  // well.
  for (size_t i = 0; i < n; i++) acc[i + 1] = acc[i] + len(poly[(i + 1) % n] - poly[i]);
  double total = acc[n];
  std::vector<Pt> out;
  size_t seg = 0;
  for (int k = 0; k < count; k++) {
    double s = total * k / count;
    while (seg + 1 < n && acc[seg + 1] < s) seg++;
    double l = acc[seg + 1] - acc[seg];
    // Repeated corners make an edge of no length; t = 0 avoids dividing by it.
    double t = l > 0 ? (s - acc[seg]) / l : 0;
    Pt a = poly[seg], b = poly[(seg + 1) % n];
    out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
  }
  return out;
}

// Chooses c of the contour samples, in order, minimising the squared distance of
// the skipped samples to the chords plus a penalty for uneven spacing; chords
// shorter than the minimum gap are not allowed.
std::vector<int> choosePoints(const std::vector<Pt>& p, int c, double spacing, const std::vector<char>& banned) {
  int n = static_cast<int>(p.size());
  double perim = 0;
  for (int i = 0; i < n; i++) perim += len(p[static_cast<size_t>((i + 1) % n)] - p[static_cast<size_t>(i)]);
  double ds = perim / n;
  int ideal = n / c;
  // The longest chord considered, in samples. With n = 240 and c = 17, ideal is 14 and the limit
  // is min(224, max(42, 18)) = 42. The first term leaves at least one sample step for each of the
  // other c - 1 chords.
  int maxSpan = std::min(n - (c - 1), std::max(ideal * 3, ideal + 4));
  const double inf = std::numeric_limits<double>::infinity();
  auto P = [&](int i) { return p[static_cast<size_t>(((i % n) + n) % n)]; };
  // cost[i][s]: chord from sample i to sample i + s
  std::vector<double> cost(static_cast<size_t>(n) * static_cast<size_t>(maxSpan + 1), inf);
  for (int i = 0; i < n; i++)
    for (int s = 1; s <= maxSpan; s++) {
      // Chords are worked out once here and reused for every start below. Those that are too short
      // or touch a banned sample keep their infinite cost, which the search skips.
      Pt a = P(i), b = P(i + s);
      if (banned[static_cast<size_t>(i)] || banned[static_cast<size_t>((i + s) % n)] || len(b - a) < kMinGap) continue;
      double e = 0;
      // Multiplying by the sample distance turns the sum into an integral along the contour, so
      // the measure does not depend on how densely it was sampled.
      for (int k = 1; k < s; k++) e += segDist2(P(i + k), a, b) * ds;
      // Deviation from an even share of the outline: with n = 240 and c = 12 the share is 20
      // samples, so a chord of 30 gives r = 0.5 and one of 10 gives -0.5, which cost the same once
      // squared.
      double r = static_cast<double>(s) / (static_cast<double>(n) / c) - 1.0;
      // fidelity is an area-like measure; scale spacing by the shape's size
      cost[idx(s, i, maxSpan + 1)] = e + spacing * 2e-4 * perim * r * r;
    }
  double bestCost = inf;
  std::vector<int> best;
  std::vector<double> dp(static_cast<size_t>(c + 1) * static_cast<size_t>(n + 1));
  std::vector<int> from(static_cast<size_t>(c + 1) * static_cast<size_t>(n + 1));
  // Each round fixes one sample as the first point and finds the cheapest ring through it. Trying
  // only the starts from 0 to ideal, 21 of them for 12 points, limits the work.
  for (int s0 = 0; s0 < ideal + 1 && s0 < n; s0++) {
    // dp[k][j]: k chords placed, ending at sample s0 + j
    std::fill(dp.begin(), dp.end(), inf);
    // The ring leaves s0 at j = 0 and must come back to it at j = n after exactly c chords.
    dp[0] = 0;
    for (int k = 0; k < c; k++)
      for (int j = 0; j <= n; j++) {
        // idx is used here as column j, row k of a table n + 1 wide.
        double cur = dp[idx(j, k, n + 1)];
        if (cur == inf) continue;
        for (int s = 1; s <= maxSpan && j + s <= n; s++) {
          // Reaching n before the last chord would close the ring with too few points.
          if (k + 1 < c && j + s == n) break;
          double w = cost[idx(s, (s0 + j) % n, maxSpan + 1)];
          if (w == inf) continue;
          size_t at = idx(j + s, k + 1, n + 1);
          if (cur + w < dp[at]) dp[at] = cur + w, from[at] = j;
        }
      }
    // Stays infinite when no ring is allowed from this start, and then best is left alone. If
    // every start fails, best is empty, which callers take as failure.
    double total = dp[idx(n, c, n + 1)];
    if (total < bestCost) {
      bestCost = total;
      best.clear();
      int j = n;
      // Walks back from the closing sample, storing where each chord began; the last one stored is
      // s0, so the list is reversed. from is not cleared between starts, but only cells filled in
      // this round lie on the path.
      for (int k = c; k > 0; k--) {
        j = from[idx(j, k, n + 1)];
        best.push_back((s0 + j) % n);
      }
      std::reverse(best.begin(), best.end());
    }
  }
  return best;
}

// Moves dots apart that the chords alone do not keep apart (two sides of a thin
// part): bans the sample of the weaker corner of the closest pair and chooses again.
std::vector<Pt> spreadPoints(const std::vector<Pt>& samples, int c, double spacing) {
  size_t n = samples.size();
  // Bans add up over the rounds, so a sample once given up does not come back.
  std::vector<char> banned(n, 0);
  // Hides the function idx inside this method; here it holds the chosen samples' indices.
  std::vector<int> idx;
  for (int round = 0; round < 60; round++) {
    std::vector<int> next = choosePoints(samples, c, spacing, banned);
    // No choice is left under the current bans. The previous round's points stay in idx, so the
    // result is empty only when the very first round fails, and trace reports that as an error.
    // check() may still warn about points kept this way.
    if (static_cast<int>(next.size()) != c) break;
    idx = next;
    double worst = kMinGap;
    int wa = -1, wb = -1;
    // Compares all pairs. Neighbours along the outline are already kept apart by the chord costs,
    // so what turns up here are points from different stretches of it.
    for (int a = 0; a < c; a++)
      for (int b = a + 1; b < c; b++) {
        double d = len(samples[static_cast<size_t>(idx[static_cast<size_t>(a)])] -
                       samples[static_cast<size_t>(idx[static_cast<size_t>(b)])]);
        if (d < worst) worst = d, wa = a, wb = b;
      }
    if (wa < 0) break;
    // The size of the change of direction at point k: 0 on a straight run, about 1.57 at a right
    // angle, near 3.14 where the outline doubles back.
    auto turn = [&](int k) {
      Pt prev = samples[static_cast<size_t>(idx[static_cast<size_t>((k + c - 1) % c)])];
      Pt cur = samples[static_cast<size_t>(idx[static_cast<size_t>(k)])];
      Pt nxt = samples[static_cast<size_t>(idx[static_cast<size_t>((k + 1) % c)])];
      Pt u = cur - prev, v = nxt - cur;
      return std::fabs(std::atan2(u.x * v.y - u.y * v.x, dot(u, v)));
    };
    // The flatter corner goes, since losing it alters the outline less.
    int drop = turn(wa) < turn(wb) ? wa : wb;
    int at = idx[static_cast<size_t>(drop)];
    // The samples on both sides are banned too, or the next round could just slip over by one. The
    // index wraps: with 240 samples, at = 0 bans 239, 0 and 1.
    for (int d = -1; d <= 1; d++) banned[static_cast<size_t>((at + d + static_cast<int>(n)) % static_cast<int>(n))] = 1;
  }
  std::vector<Pt> out;
  for (int i : idx) out.push_back(samples[static_cast<size_t>(i)]);
  return out;
}

// Filled by trace, or by main from the overrides; main then adds the digest and runs check().
// toJson writes the numbers, box, digest and points, while source and warnings serve only the
// messages and the contact sheet.
struct Level {
  int number = 0, picture = 0;
  std::vector<Pt> points;
  std::optional<std::array<double, 4>> box;  // where its picture is drawn, when not the table's
  std::string digest;                        // of the picture file the level was made against
  std::string source;                        // "traced", "hull", "override"
  std::vector<std::string> warnings;
};

// The picture's silhouette: alpha above the threshold, holes filled, specks dropped.
std::optional<Mask> silhouette(const std::string& file, const Tuning& t, std::string& error) {
  SDL_Surface* s = rasterise(file, kRaster);
  if (!s) {
    error = file + ": cannot rasterise: " + IMG_GetError();
    return std::nullopt;
  }
  Mask mk;
  mk.n = kRaster;
  mk.m.assign(static_cast<size_t>(kRaster) * static_cast<size_t>(kRaster), 0);
  SDL_LockSurface(s);
  for (int y = 0; y < kRaster; y++) {
    // Rows are pitch bytes apart, which may be more than four times the width.
    auto* row = static_cast<const unsigned char*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    // With the threshold at 0.5 the limit is 127.5: alpha 128 is inside and 127 is not.
    for (int x = 0; x < kRaster; x++) mk.at(x, y) = row[x * 4 + 3] >= t.threshold * 255 ? 1 : 0;
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  if (mk.area() == 0) {
    error = file + ": the picture is empty";
    return std::nullopt;
  }
  // Holes must be filled before the opening, which would otherwise trim the thin rim round a hole
  // as if it were a stem. Specks come last, so that crumbs left by the opening are dropped as
  // well.
  fillHoles(mk);
  if (t.open > 0) mk = opening(mk, t.open * kRaster);
  dropSpecks(mk, t.minPart);
  return mk;
}

using Box = std::array<double, 4>;  // left, bottom, right, top in the unit square
constexpr Box kDefaultBox = {kBoxLo, kBoxLo, kBoxHi, kBoxHi};

// Where to draw a picture so that its silhouette's bounds best meet the bounds
// of points written by hand (one scale for both axes, least squares on the sides).
Box fitBox(const Mask& mk, const std::vector<Pt>& pts) {
  // Begins with inverted bounds, so that the first inked pixel sets all four.
  int x0 = mk.n, y0 = mk.n, x1 = -1, y1 = -1;
  for (int y = 0; y < mk.n; y++)
    for (int x = 0; x < mk.n; x++)
      if (mk.get(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  // The + 1 takes the far edge of the last pixel: on a side of 360, columns 36 to 323 give 0.1 to
  // 0.9. The rows are flipped below, because y runs up in the unit square.
  double u0 = static_cast<double>(x0) / mk.n, u1 = static_cast<double>(x1 + 1) / mk.n;
  double v0 = 1.0 - static_cast<double>(y1 + 1) / mk.n, v1 = 1.0 - static_cast<double>(y0) / mk.n;
  double p0 = 1, p1 = 0, q0 = 1, q1 = 0;
  for (const Pt& p : pts)
    p0 = std::min(p0, p.x), p1 = std::max(p1, p.x), q0 = std::min(q0, p.y), q1 = std::max(q1, p.y);
  double du = u1 - u0, dv = v1 - v0;
  // The least-squares scale once the centres coincide. A silhouette 0.8 by 0.4 under points
  // spanning 0.4 by 0.2 gives (0.32 + 0.08) / (0.64 + 0.16) = 0.5.
  double scale = ((p1 - p0) * du + (q1 - q0) * dv) / (du * du + dv * dv);
  double tx = (p0 + p1) / 2 - scale * (u0 + u1) / 2, ty = (q0 + q1) / 2 - scale * (v0 + v1) / 2;
  auto r = [](double v) { return std::round(v * 1e4) / 1e4; };
  // The box is that of the whole picture, transparent margins included, not of the silhouette:
  // picture position u lands at tx + scale · u, for u from 0 to 1.
  return {r(tx), r(ty), r(tx + scale), r(ty + scale)};
}

// Turns one picture into a level: silhouette, contour, samples, chosen points, then direction and
// starting point. On failure it returns nothing and sets error, which main prints.
std::optional<Level> trace(int number, const std::string& file, const Tuning& t, std::string& error) {
  std::optional<Mask> sil = silhouette(file, t, error);
  if (!sil) return std::nullopt;
  Mask& mk = *sil;
  Level lv;
  lv.number = number;
  lv.picture = pictureOf(number);
  std::vector<Pt> contour;
  if (t.hull) {
    std::vector<Pt> px;
    for (int y = 0; y < kRaster; y++)
      for (int x = 0; x < kRaster; x++)
        if (mk.get(x, y)) px.push_back({x + 0.5, y + 0.5});
    contour = convexHull(px);
    lv.source = "hull";
  } else {
    Mask joined = mk;
    double r = t.close;
    // A radius given in the overrides is used as it is, even 0; a negative one starts the search
    // below.
    if (r >= 0) {
      joined = closing(mk, r * kRaster);
      fillHoles(joined);
    } else {
      // smallest closing that leaves one part holding nearly all of the picture
      for (double rr = 0; rr <= 0.2 * kRaster; rr += 0.01 * kRaster) {
        joined = rr > 0 ? closing(mk, rr) : mk;
        fillHoles(joined);
        // keepLargest changes its argument, so the test runs on a copy and joined keeps its other
        // parts. If no radius suffices, joined is left with the widest closing tried.
        Mask probe = joined;
        if (keepLargest(probe) >= 0.995) {
          r = rr / kRaster;
          break;
        }
      }
    }
    // traceBoundary follows a single component, so the rest has to go first.
    double share = keepLargest(joined);
    if (share < 0.97) lv.warnings.push_back("largest part holds only " + std::to_string(share));
    if (r > 0.005) lv.warnings.push_back("parts joined by closing " + std::to_string(r).substr(0, 5));
    contour = traceBoundary(joined);
    lv.source = "traced";
  }
  // image pixels to the unit square, y upward, inside the picture box
  for (Pt& q : contour) {
    // Pixel x = 180 becomes 0.05 + 0.9 · 0.5 = 0.5; y = 0, the top row's edge, becomes 0.95.
    q.x = kBoxLo + (kBoxHi - kBoxLo) * q.x / kRaster;
    q.y = kBoxLo + (kBoxHi - kBoxLo) * (1.0 - q.y / kRaster);
  }
  // Flipping y turned the direction round, and the hull and the trace need not agree on it, so
  // both are made counter-clockwise here.
  if (signedArea(contour) < 0) std::reverse(contour.begin(), contour.end());
  std::vector<Pt> samples = resample(contour, kSamples);
  int c = kCounts[static_cast<size_t>(number - 1)];
  std::vector<Pt> pts = spreadPoints(samples, c, t.spacing);
  if (static_cast<int>(pts.size()) != c) {
    error = file + ": level " + std::to_string(number) + ": no outline of " + std::to_string(c) +
            " points keeps the dots apart";
    return std::nullopt;
  }
  // Reversed before the start is chosen, so that t.start counts along the final drawing order.
  if (t.clockwise) std::reverse(pts.begin(), pts.end());
  // point 1 is the lowest-left one, so levels start alike
  size_t first = 0;
  for (size_t i = 1; i < pts.size(); i++)
    if (pts[i].x + pts[i].y < pts[first].x + pts[first].y) first = i;
  // Wraps negative values: with c = 12, start = -1 becomes 11, the point just before the
  // lowest-left one.
  first = (first + static_cast<size_t>((t.start % c + c) % c)) % pts.size();
  std::rotate(pts.begin(), pts.begin() + static_cast<ptrdiff_t>(first), pts.end());
  for (Pt& q : pts) {
    q.x = std::round(q.x * 1e4) / 1e4;
    q.y = std::round(q.y * 1e4) / 1e4;
  }
  lv.points = pts;
  return lv;
}

// Only adds warnings: a level that earns them is still written.
void check(Level& lv) {
  for (size_t i = 0; i < lv.points.size(); i++) {
    const Pt& p = lv.points[i];
    if (p.x < kMinCoord || p.x > kMaxCoord || p.y < kMinCoord || p.y > kMaxCoord)
      lv.warnings.push_back("point " + std::to_string(i + 1) + " outside the margin");
    for (size_t j = i + 1; j < lv.points.size(); j++) {
      double d = len(lv.points[j] - p);
      // An exact repeat has its own message; otherwise the limit is 0.07 · 0.8 = 0.056, which
      // leaves some slack below the gap the tracer aims for.
      if (d == 0)
        lv.warnings.push_back("points " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + " repeat");
      else if (d < kMinGap * 0.8)
        lv.warnings.push_back("points " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + " nearly touch");
    }
  }
}

// Six significant digits hold the four decimals of traced points and drop trailing zeros: 0.5 is
// written as 0.5.
std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

// Puts each level on a line of its own, so a change to one level changes one line of the file.
std::string toJson(const std::vector<Level>& levels) {
  std::ostringstream o;
  o << "{\n  \"format\": \"levels 1 to 131 in order; picture is the 1-based picture number; points are [x, y] "
       "in drawing order, fractions of the square that stands on the bottom edge of the screen, origin at its "
       "bottom-left corner, y upward; picture_box is where the pictures are drawn in that square, [left, bottom, "
       "right, top], unless a level gives its own; picture_fnv1a is the FNV-1a 64 digest of the picture file the level "
       "was "
       "made against\",\n";
  o << "  \"picture_box\": [" << num(kBoxLo) << ", " << num(kBoxLo) << ", " << num(kBoxHi) << ", " << num(kBoxHi)
    << "],\n  \"levels\": [\n";
  for (size_t i = 0; i < levels.size(); i++) {
    const Level& lv = levels[i];
    o << "    {\"level\": " << lv.number << ", \"picture\": " << lv.picture;
    // Written only for a level that has its own box; the others use the shared one above.
    if (lv.box)
      o << ", \"picture_box\": [" << num((*lv.box)[0]) << ", " << num((*lv.box)[1]) << ", " << num((*lv.box)[2]) << ", "
        << num((*lv.box)[3]) << "]";
    if (!lv.digest.empty()) o << ", \"picture_fnv1a\": \"" << lv.digest << "\"";
    o << ", \"points\": [";
    for (size_t k = 0; k < lv.points.size(); k++)
      o << (k ? ", " : "") << "[" << num(lv.points[k].x) << ", " << num(lv.points[k].y) << "]";
    o << "]}" << (i + 1 < levels.size() ? "," : "") << "\n";
  }
  o << "  ]\n}\n";
  return o.str();
}

// FNV-1a, 64 bits, of a file's bytes: lets a test see that a picture changed
// after its outline was traced.
std::string fileDigest(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // An unreadable file gives an empty digest, and toJson then leaves the field out.
  if (!f) return "";
  uint64_t h = 14695981039346656037ull;
  char c;
  while (f.get(c)) {
    // Xor comes before the multiplication, as the 1a variant requires. Without the unsigned cast,
    // bytes from 0x80 up could be sign-extended and disturb the upper bits of the digest.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  char b[32];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
  return b;
}

// Readers of path see either the old table or the complete new one. The temporary file sits beside
// the target, so the rename stays on one file system, and the inner block closes the stream before
// it.
bool writeAtomically(const std::string& path, const std::string& text) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!(f << text) || !f.flush()) return false;
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  return !ec;
}

// ---- contact sheet ----

struct Sheet {
  // Each page gets its own renderer, while the font serves all pages; writeSheets creates and
  // releases both.
  SDL_Renderer* r = nullptr;
  TTF_Font* font = nullptr;
};

// Draws a fan of 20 separate triangles round the centre, three vertices each, since no index list
// is passed.
void fillCircle(SDL_Renderer* r, double cx, double cy, double rad, SDL_Color c) {
  constexpr int kSeg = 20;
  std::vector<SDL_Vertex> v;
  for (int i = 0; i < kSeg; i++) {
    double a0 = 2 * std::numbers::pi * i / kSeg, a1 = 2 * std::numbers::pi * (i + 1) / kSeg;
    v.push_back({{static_cast<float>(cx), static_cast<float>(cy)}, c, {0, 0}});
    v.push_back(
        {{static_cast<float>(cx + rad * std::cos(a0)), static_cast<float>(cy + rad * std::sin(a0))}, c, {0, 0}});
    v.push_back(
        {{static_cast<float>(cx + rad * std::cos(a1)), static_cast<float>(cy + rad * std::sin(a1))}, c, {0, 0}});
  }
  SDL_RenderGeometry(r, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

void thickLine(SDL_Renderer* r, Pt a, Pt b, double w, SDL_Color c) {
  Pt d = b - a;
  double l = len(d);
  // Equal ends give no direction, and the next line would divide by 0.
  if (l == 0) return;
  // The normal scaled to half the width, so w = 3 reaches 1.5 pixels to either side of the line.
  Pt nrm = {-d.y / l * w / 2, d.x / l * w / 2};
  auto V = [&](double x, double y) { return SDL_Vertex{{static_cast<float>(x), static_cast<float>(y)}, c, {0, 0}}; };
  SDL_Vertex v[6] = {V(a.x + nrm.x, a.y + nrm.y), V(b.x + nrm.x, b.y + nrm.y), V(b.x - nrm.x, b.y - nrm.y),
                     V(a.x + nrm.x, a.y + nrm.y), V(b.x - nrm.x, b.y - nrm.y), V(a.x - nrm.x, a.y - nrm.y)};
  SDL_RenderGeometry(r, nullptr, v, 6, nullptr, 0);
}

void text(Sheet& sh, const std::string& s, double x, double y, SDL_Color c, bool centred) {
  SDL_Surface* t = TTF_RenderUTF8_Blended(sh.font, s.c_str(), c);
  if (!t) return;
  SDL_Texture* tex = SDL_CreateTextureFromSurface(sh.r, t);
  SDL_Rect dst = {static_cast<int>(centred ? x - t->w / 2.0 : x), static_cast<int>(centred ? y - t->h / 2.0 : y), t->w,
                  t->h};
  SDL_RenderCopy(sh.r, tex, nullptr, &dst);
  SDL_DestroyTexture(tex);
  SDL_FreeSurface(t);
}

void drawCell(Sheet& sh, const Level& lv, const std::string& picture, int ox, int oy, int side) {
  SDL_Renderer* r = sh.r;
  SDL_Rect cell = {ox, oy, side, side};
  // Keeps lines, dots and pictures that reach beyond the cell out of the neighbouring cells; it is
  // lifted again before the label is drawn.
  SDL_RenderSetClipRect(r, &cell);
  SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
  SDL_RenderFillRect(r, &cell);
  SDL_SetRenderDrawColor(r, 200, 200, 200, 255);
  SDL_RenderDrawRect(r, &cell);
  // From the unit square to sheet pixels, turning y downward again.
  auto toPx = [&](Pt p) { return Pt{ox + p.x * side, oy + (1.0 - p.y) * side}; };
  if (!picture.empty()) {
    const auto& b = lv.box ? *lv.box : kDefaultBox;
    // The box is stored as left, bottom, right, top, so the top left corner is b[0], b[3].
    Pt tl = toPx({b[0], b[3]}), br = toPx({b[2], b[1]});
    int w = static_cast<int>(std::lround(br.x - tl.x)), h = static_cast<int>(std::lround(br.y - tl.y));
    if (SDL_Surface* s = rasterise(picture, std::max(w, h))) {
      SDL_Texture* tex = SDL_CreateTextureFromSurface(r, s);
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureAlphaMod(tex, 90);
      SDL_Rect dst = {static_cast<int>(std::lround(tl.x)), static_cast<int>(std::lround(tl.y)), w, h};
      SDL_RenderCopy(r, tex, nullptr, &dst);
      SDL_DestroyTexture(tex);
      SDL_FreeSurface(s);
    }
  }
  SDL_Color line = {30, 90, 220, 255}, dotC = {220, 40, 40, 255}, first = {20, 160, 60, 255};
  // The line from the last point back to the first is drawn thinner, which sets the closing edge
  // apart from the others.
  for (size_t i = 0; i < lv.points.size(); i++)
    thickLine(r, toPx(lv.points[i]), toPx(lv.points[(i + 1) % lv.points.size()]), i + 1 == lv.points.size() ? 1.5 : 3,
              line);
  // A second pass, so that the dots and their numbers lie on top of all the lines. Point 1 has its
  // own colour.
  for (size_t i = 0; i < lv.points.size(); i++) {
    Pt q = toPx(lv.points[i]);
    fillCircle(r, q.x, q.y, 9, i == 0 ? first : dotC);
    text(sh, std::to_string(i + 1), q.x, q.y, {255, 255, 255, 255}, true);
  }
  SDL_RenderSetClipRect(r, nullptr);
  // Reads like "L85 p86 hull !": level, picture, any source other than tracing, and a mark if
  // there are warnings.
  std::string label = "L" + std::to_string(lv.number) + " p" + std::to_string(lv.picture) +
                      (lv.source == "traced" ? "" : " " + lv.source) + (lv.warnings.empty() ? "" : " !");
  text(sh, label, ox + 4, oy + 2, {0, 0, 0, 255}, false);
}

bool writeSheets(const std::vector<Level>& levels, const std::map<int, std::string>& pictures, const std::string& dir,
                 std::string& error) {
  constexpr int kSide = 300, kCols = 4, kRows = 4;
  fs::create_directories(dir);
  const char* fonts[] = {"/usr/share/fonts/truetype/andika/Andika-Bold.ttf",
                         "/usr/share/fonts/truetype/andika/Andika-Regular.ttf",
                         "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
  Sheet sh;
  for (const char* f : fonts)
    if ((sh.font = TTF_OpenFont(f, 12))) break;
  if (!sh.font) {
    error = "no font for the contact sheet (install fonts-sil-andika)";
    return false;
  }
  size_t perPage = kCols * kRows;
  // 16 levels to a page, so all 131 take 9 pages, the last one partly filled.
  for (size_t page = 0; page * perPage < levels.size(); page++) {
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, kCols * kSide, kRows * kSide, 32, SDL_PIXELFORMAT_RGBA32);
    // Draws straight into surf, so the renderer must be destroyed before the surface is freed.
    sh.r = SDL_CreateSoftwareRenderer(surf);
    SDL_SetRenderDrawBlendMode(sh.r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sh.r, 240, 240, 240, 255);
    SDL_RenderClear(sh.r);
    for (size_t k = 0; k < perPage && page * perPage + k < levels.size(); k++) {
      const Level& lv = levels[page * perPage + k];
      // A level without a picture file still gets its cell, with the points alone.
      auto it = pictures.find(lv.picture);
      drawCell(sh, lv, it == pictures.end() ? "" : it->second, static_cast<int>(k % kCols) * kSide,
               static_cast<int>(k / kCols) * kSide, kSide);
    }
    // Carries out any drawing still queued, so that the saved surface is complete.
    SDL_RenderPresent(sh.r);
    char name[64];
    std::snprintf(name, sizeof name, "/sheet_%02zu.png", page + 1);
    std::string out = dir + name;
    if (IMG_SavePNG(surf, out.c_str()) != 0) {
      error = out + ": " + IMG_GetError();
      return false;
    }
    SDL_DestroyRenderer(sh.r);
    SDL_FreeSurface(surf);
  }
  TTF_CloseFont(sh.font);
  return true;
}

// Picture number n is word number n - 1 of the shared set: DIR/NNN.svg.
std::map<int, std::string> findPictures(const std::string& dir, const std::string& mapFile, std::string& error) {
  std::map<int, std::string> out;
  // A map file takes the place of the folder, which is then not looked at. If it names a number
  // twice, the later line wins.
  if (!mapFile.empty()) {
    std::ifstream f(mapFile);
    if (!f) {
      error = mapFile + ": cannot read";
      return out;
    }
    int n;
    std::string path;
    while (f >> n >> path) out[n] = path;
    return out;
  }
  if (!fs::is_directory(dir)) {
    error = dir + ": no picture folder";
    return out;
  }
  // Tries 000.svg to 999.svg; picture 1 is 000.svg. Gaps are no error here: main reports a missing
  // picture only for a level that needs it.
  for (int n = 1; n <= 1000; n++) {
    char name[32];
    std::snprintf(name, sizeof name, "/%03d.svg", n - 1);
    if (fs::is_regular_file(dir + name)) out[n] = dir + name;
  }
  return out;
}

// Keys that are absent keep the defaults of Tuning, and keys meant for main, such as "points", are
// ignored.
Tuning tuningFrom(const json& j) {
  Tuning t;
  t.threshold = j.value("threshold", t.threshold);
  t.close = j.value("close", t.close);
  t.hull = j.value("hull", t.hull);
  t.start = j.value("start", t.start);
  t.clockwise = j.value("clockwise", t.clockwise);
  t.spacing = j.value("spacing", t.spacing);
  t.minPart = j.value("min_part", t.minPart);
  t.open = j.value("open", t.open);
  return t;
}

// The stream decides the exit code: 0 when help was asked for, 2 when the arguments were wrong.
int usage(std::ostream& to = std::cerr) {
  to << "usage: dots_trace [--pictures DIR | --map FILE] [--overrides FILE] [--out FILE] [--sheet DIR] "
        "[--only N,...]\n";
  return &to == &std::cerr ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string picturesDir = "resources/images/words", mapFile, overridesFile, outFile, sheetDir;
  // Empty means every level.
  std::set<int> only;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // Moves i past the value it takes. An option at the end of the line gets an empty string,
    // which the file and sheet options treat as not given.
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--help" || a == "-h")
      return usage(std::cout);
    else if (a == "--pictures")
      picturesDir = next();
    else if (a == "--map")
      mapFile = next();
    else if (a == "--overrides")
      overridesFile = next();
    else if (a == "--out")
      outFile = next();
    else if (a == "--sheet")
      sheetDir = next();
    else if (a == "--only") {
      std::stringstream ss(next());
      std::string part;
      while (std::getline(ss, part, ',')) only.insert(std::atoi(part.c_str()));
    } else
      return usage();
  }

  // Maps a level number, written as a string, to that level's settings.
  json overrides = json::object();
  if (!overridesFile.empty()) {
    std::ifstream f(overridesFile);
    if (!f) {
      std::cerr << overridesFile << ": cannot read\n";
      return 1;
    }
    try {
      overrides = json::parse(f);
    } catch (const json::exception& e) {
      std::cerr << overridesFile << ": " << e.what() << "\n";
      return 1;
    }
  }

  std::string error;
  std::map<int, std::string> pictures = findPictures(picturesDir, mapFile, error);
  if (!error.empty()) {
    std::cerr << error << "\n";
    return 1;
  }
  if (TTF_Init() != 0) {
    std::cerr << "TTF_Init: " << TTF_GetError() << "\n";
    return 1;
  }

  std::vector<Level> levels;
  int failures = 0;
  // A failing level is reported and counted but does not stop the loop, so one run shows every
  // problem.
  for (int n = 1; n <= kLevels; n++) {
    if (!only.empty() && !only.count(n)) continue;
    std::string key = std::to_string(n);
    json o = overrides.contains(key) ? overrides[key] : json::object();
    Level lv;
    if (o.contains("points")) {
      lv.number = n;
      lv.picture = pictureOf(n);
      lv.source = o.value("source", "override");
      for (const auto& p : o["points"]) lv.points.push_back({p.at(0).get<double>(), p.at(1).get<double>()});
      if (static_cast<int>(lv.points.size()) != kCounts[static_cast<size_t>(n - 1)]) {
        std::cerr << overridesFile << ": level " << n << " has " << lv.points.size() << " points, wants "
                  << kCounts[static_cast<size_t>(n - 1)] << "\n";
        failures++;
        continue;
      }
      // points written by hand were not traced from this picture: place the picture under them
      auto it = pictures.find(lv.picture);
      // The first of these that applies decides: a box given in the overrides, a box fitted to the
      // points unless "fit_picture" is false, or else the shared box.
      if (o.contains("picture_box")) {
        const json& b = o["picture_box"];
        lv.box = Box{b.at(0).get<double>(), b.at(1).get<double>(), b.at(2).get<double>(), b.at(3).get<double>()};
      } else if (o.value("fit_picture", true) && it != pictures.end()) {
        std::optional<Mask> sil = silhouette(it->second, tuningFrom(o), error);
        if (!sil) {
          std::cerr << error << "\n";
          failures++;
          continue;
        }
        lv.box = fitBox(*sil, lv.points);
      }
    } else {
      auto it = pictures.find(pictureOf(n));
      if (it == pictures.end()) {
        std::cerr << "level " << n << ": no picture " << pictureOf(n) << "\n";
        failures++;
        continue;
      }
      std::optional<Level> t = trace(n, it->second, tuningFrom(o), error);
      if (!t) {
        std::cerr << error << "\n";
        failures++;
        continue;
      }
      lv = *t;
    }
    // Taken for levels from the overrides as well as for traced ones; it stays empty if there is
    // no picture.
    if (auto it = pictures.find(lv.picture); it != pictures.end()) lv.digest = fileDigest(it->second);
    check(lv);
    for (const auto& w : lv.warnings) std::cerr << "level " << n << ": " << w << "\n";
    levels.push_back(lv);
  }

  // Comes before the test for completeness, so that a run with --only or with failed levels can
  // still be looked at.
  if (!sheetDir.empty() && !writeSheets(levels, pictures, sheetDir, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  if (!outFile.empty()) {
    // The table must hold every level in order, so a partial run does not replace a complete file.
    if (failures || !only.empty() || static_cast<int>(levels.size()) != kLevels) {
      std::cerr << outFile << ": not written: " << failures << " levels failed"
                << (only.empty() ? "" : " (or --only was given)") << "\n";
      return 1;
    }
    if (!writeAtomically(outFile, toJson(levels))) {
      std::cerr << outFile << ": cannot write\n";
      return 1;
    }
    std::cout << "wrote " << outFile << "\n";
  }
  TTF_Quit();
  // Reports failed levels to the calling script even when no output file was asked for.
  return failures ? 1 : 0;
}
